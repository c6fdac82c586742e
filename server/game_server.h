#pragma once

#include "net/messages.h"
#include "net/protocol.h"
#include "platform/log/log_sink.h"
#include "platform/socket/socket.h"
#include "platform/socket/socket_event_set.h"
#include "server/client_slot.h"
#include "server/connection_log.h"
#include "server/lobby.h"
#include "server/login_gate.h"
#include "server/server_announcer.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fbz
{

// A connected player as the console lists it.
// Client ids are one byte, and 0 is the server.
constexpr int kClientIdCount = 256;

struct PlayerListEntry {
    std::uint8_t clientId = 0;
    std::string name;
};

// The TCP server of the game protocol, used by the game when hosting or playing alone and by
// fbzds. One server thread owns the listener, every connection and the lobby state; the
// owning thread starts and stops it, and console commands reach the slots through the
// operations below, serialised with the server thread's passes by one lock.
class GameServer
{
  public:
    // The name (at most 64 bytes kept) is only told to the master server. Port 0 listens on a
    // port the system picks (listeningPort tells which). Without an announcer the server
    // announces itself to the built-in master host (defaultMasterHost) unless LAN-only.
    GameServer(std::string_view name, int port, int maxPlayers, bool lanOnly,
               LogSink& log = consoleLog(), std::unique_ptr<ServerAnnouncer> announcer = {});
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // The listener binds this address (host order) rather than every address of the machine;
    // called before start. The game's own one-player server listens on loopback only.
    void listenOn(std::uint32_t address) { listenAddress_ = address; }
    // Starts the server thread (and the announcer unless lanOnly); returns at once. A server
    // is started once: a second start while it runs does nothing.
    void start(bool lanOnly);
    // Ends the server thread, which closes every connection without a message, then the
    // announcer. Returns when the thread has ended.
    void stop();

    // Console operations (any thread), each serialised with the server thread's passes.
    std::vector<PlayerListEntry> players();
    // Sends a server notice to every logged-in player.
    void sayToAll(std::string_view text);
    // Tells the player "You were kicked" and lets it depart; false when no slot has the id.
    bool kick(std::uint8_t clientId);
    void setMaxPlayers(std::uint8_t maxPlayers);
    // The password players must give to join (at most 64 bytes kept; empty for none). Never
    // logged. Three wrong ones from an address within the window (a minute) make its next
    // login wait until the first of them is older than the window.
    void setPassword(std::string_view password,
                     std::chrono::milliseconds wrongPasswordWindow = kWrongPasswordWindow);

    // Read by the announcer.
    std::string name() const;
    int port() const { return port_; }
    float version() const { return version_; }
    int connectionCount();
    std::uint8_t maxPlayers();
    bool stopRequested() const { return stopRequested_; }
    // The port the listener is bound to, 0 until it listens (and after the thread ended).
    std::uint16_t listeningPort() const { return listeningPort_; }

    // Whether the last start opened its listener, so a caller never connects to whatever else
    // listens on the port.
    enum class ListenerState { Starting, Listening, Failed };
    // Waits until the server thread has opened its listener or failed to, at most `timeout`
    // (Starting when that passed first).
    ListenerState waitForListener(std::chrono::milliseconds timeout);
    // The socket error (Winsock code) that kept the last start from listening, else 0.
    int listenerError();

    // The connection machinery below runs on the server thread only (or on the one thread of
    // a test or fuzz target that drives a server that was never started).
    enum class FrameOutcome { Stay, Drop };
    // Takes a freshly accepted socket in: lowest free client id, new slot, non-blocking, its
    // login deadline running from now. Null when all 255 ids are in use; the socket is then
    // closed.
    ClientSlot* adoptConnection(SocketHandle socket, std::uint32_t peerAddress);
    // Handles every complete frame at the front of the slot's receive buffer.
    FrameOutcome handleFrames(ClientSlot& slot);
    // Closes the slot's connection and removes it, telling the others.
    void depart(ClientSlot& slot);
    const std::vector<std::unique_ptr<ClientSlot>>& slots() const { return clients_; }

  private:
    using PassLock = std::unique_lock<std::mutex>;

    // Server thread (game_server.cpp, server_pass.cpp).
    void run();
    bool establishListener();
    void settleListener(ListenerState state, int error);
    bool watchListener();
    void unwatchListener();
    void runPass(PassLock& lock);
    bool watchSlots();
    bool waitReported(int count, std::uint64_t key) const;
    bool handOutEvents(int count);
    void acceptConnection(PassLock& lock);
    void refuseConnection(SocketHandle socket, std::uint32_t peerAddress);
    void giveWay(ClientSlot& slot);
    bool walkSlots();
    bool flushQueued();
    bool retryHeldLogins();
    bool closeOverdueLogin();
    void closeSlot(ClientSlot& slot, const char* reason);
    void shutdownAllSlots();

    // Slot input and output (slot_io.cpp).
    bool receive(ClientSlot& slot);
    bool flush(ClientSlot& slot);
    void sendTo(ClientSlot& slot, const Message& message);
    void closeConnection(ClientSlot& slot);
    void relayTo(const ClientSlot& source, ClientSlot& target);
    void markForClosing(ClientSlot& slot);

    // Frames to the lobby and its effects back to the slots (server_frames.cpp). The log lines
    // of a connection that has not logged in are limited as lines about connections.
    FrameOutcome carryOut(ClientSlot& source, const LobbyEffects& effects, bool aboutConnection);
    ClientSlot* slotWithId(std::uint8_t clientId) const;
    bool loggedIn(const ClientSlot& slot) const;
    bool holdLogin(ClientSlot& slot);
    GateEntry gateEntry(const ClientSlot& slot) const;
    GateList gateList() const;
    void out(std::string_view line) { log_.write(LogStream::Output, line); }
    // Log lines about connections (server_log.cpp): limited per address (connection_log.h);
    // slotLine limits only those of a connection that has not logged in.
    // Hands what closeGracefully writes about a connection that has not logged in to the
    // limit.
    class ConnectionLineSink : public LogSink
    {
      public:
        ConnectionLineSink(GameServer& server, std::uint32_t address)
            : server_(server), address_(address)
        {
        }
        void write(LogStream stream, std::string_view line) override
        {
            server_.connectionLine(address_, stream, line);
        }

      private:
        GameServer& server_;
        const std::uint32_t address_;
    };
    void connectionLine(std::uint32_t address, LogStream stream, std::string_view line);
    void slotLine(const ClientSlot& slot, LogStream stream, std::string_view line);
    void writeConnectionLogSummaries();
    void error(std::string_view line) { log_.write(LogStream::Error, line); }

    std::array<char, kNameFieldSize> name_{};
    const int port_;
    const float version_ = ProtocolVersion;
    // In accept order; slots keep their address while they live.
    std::vector<std::unique_ptr<ClientSlot>> clients_;
    std::atomic<bool> stopRequested_{false};

    // The slot of each client id in use; index 0, the server's id, stays empty.
    std::array<ClientSlot*, kClientIdCount> slotById_{};
    // The members, the leader, the selection and the match, as one value.
    Lobby lobby_;

    // Guards every slot's send buffer and send count; no other lock is taken while held.
    std::mutex sendLock_;
    // Held by the server thread across each pass except while it waits, and by each console
    // operation: serialises the slot list and the lobby state.
    std::mutex passLock_;
    // Set under passLock_ by console operations that change the list while the server thread
    // waits: that wait's results no longer match the slots.
    bool listChangedWhileWaiting_ = false;

    SocketHandle listener_ = kInvalidSocket;
    std::uint32_t listenAddress_ = 0;
    std::atomic<std::uint16_t> listeningPort_{0};
    // The outcome of opening the listener, set by the server thread, reset by start.
    std::mutex listenerLock_;
    std::condition_variable listenerSettled_;
    ListenerState listenerState_ = ListenerState::Starting;
    int listenerError_ = 0;
    // The windows of the per-address limit on lines about connections.
    ConnectionLogWindows connectionLog_;
    // The latest wrong passwords per address.
    WrongPasswords wrongPasswords_;
    // The wake pipe, the listener and every slot (keys: server_pass.cpp), watched across
    // passes; slots are added and changed by the server thread, removed by whoever departs
    // them, always under passLock_.
    SocketEventSet events_;
    // One wait's results: room for every slot (ids 1 to 255), the wake pipe and the listener.
    static constexpr int kWaitCapacity = kClientIdCount - 1 + 2;
    std::array<SocketEvent, kWaitCapacity> ready_{};
    // Slots adopted so far; numbers each slot's event key.
    std::uint64_t slotsAdopted_ = 0;
    // Ends the server thread's wait: on stop and after console operations.
    WakePipe wake_;
    std::thread thread_;
    LogSink& log_;
    const bool lanOnly_;
    std::unique_ptr<ServerAnnouncer> announcer_;
};

} // namespace fbz
