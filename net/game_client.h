#pragma once

#include "net/messages.h"
#include "platform/log/log_sink.h"
#include "platform/socket/socket.h"
#include "platform/threads/auto_reset_event.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fbz
{

// One received or queued frame: the sender byte followed by the message.
using Frame = std::vector<std::uint8_t>;

// The game's connection to a game server. A reader thread connects, logs in and receives;
// a writer thread sends. The main thread queues messages with `send` and takes the received
// frames with `takeReceived`. Notices meant for the player arrive as TextMessage frames from
// sender 0.
//
// Threads and locks: `send`, `takeReceived`, `start` and `stop` may be called from any
// thread (the main thread in the game). socketLock_ is held around every receive and every
// batch of sends; outLock_ guards outQueue_, inLock_ guards inQueue_. Lock order: socketLock_
// before outLock_; handleLock_ is taken alone.
class GameClient
{
  public:
    // The menu's address field holds at most this many characters.
    static constexpr std::size_t kMaxHostLength = 15;

    GameClient(std::string_view host, std::string_view playerName, int port,
               LogSink& log = consoleLog());
    // Stops a running connection and waits for its threads.
    ~GameClient();
    GameClient(const GameClient&) = delete;
    GameClient& operator=(const GameClient&) = delete;

    // The password the login gives (at most 64 bytes count; empty for a server without one).
    // Set before start; never logged.
    void setPassword(std::string_view password);
    // Starts the reader thread; returns at once.
    void start();
    // Ends the connection; returns after about half a second. The reader then queues the
    // final "Disconnected" notice.
    void stop();
    // Queues a message with the own client id as sender; callable from any thread.
    void send(const Message& message);
    // The oldest received frame, or none.
    std::optional<Frame> takeReceived();

    bool connected() const { return connected_; }
    std::uint8_t clientId() const { return clientId_; }
    std::string playerName() const;
    // True while the reader thread runs (from start until its final notice).
    bool running() const { return readerRunning_; }
    // How the last reader thread ended: 0 after a connection, 3 when the lookup or the
    // connect failed (-1 before the first end).
    int readerExitCode() const { return readerExitCode_; }

  private:
    void readerMain();
    bool connectToServer(std::uint32_t address);
    void receiveLoop();
    void handleFrame(const std::uint8_t* frame, int length);
    void handleVersionReply(const std::uint8_t* frame);
    void shutDownConnection();
    void writerMain();
    bool sendAll(const Frame& frame);
    void requestStop();
    void queueReceived(const std::uint8_t* frame, int length);
    void queueNotice(std::string_view text);
    void finishReader(int exitCode);
    void joinFinishedReader();

    LogSink& log_;
    std::atomic<bool> connected_{false};
    std::atomic<std::uint8_t> clientId_{0};
    mutable std::mutex nameLock_;
    std::string playerName_;
    std::string password_;
    const float version_ = ProtocolVersion;
    // Owned by the reader thread, which closes it; stop only shuts it down (guarded by
    // handleLock_), so no thread ever uses a descriptor number after it was closed.
    SocketHandle socket_ = kInvalidSocket;
    std::mutex handleLock_;
    std::atomic<bool> stopRequested_{false};
    std::string host_;
    bool hostTooLong_ = false;
    int port_;

    AutoResetEvent sendEvent_;
    std::mutex socketLock_;
    std::mutex outLock_;
    std::mutex inLock_;
    std::deque<Frame> outQueue_;
    std::deque<Frame> inQueue_;

    // Read only by the reader thread: bytes received and not yet handled.
    std::uint8_t recvBuffer_[kRecvBufferSize] = {};
    int recvCount_ = 0;

    std::mutex threadLock_; // guards starting and joining readerThread_
    std::thread readerThread_;
    std::thread writerThread_; // started and joined by the reader thread
    std::atomic<bool> readerRunning_{false};
    std::atomic<bool> writerQuit_{false};
    std::atomic<int> readerExitCode_{-1};
};

} // namespace fbz
