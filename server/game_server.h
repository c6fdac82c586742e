#pragma once

#include "net/messages.h"
#include "net/protocol.h"
#include "platform/socket/socket.h"
#include "server/client_slot.h"
#include "server/login_gate.h"
#include "server/server_announcer.h"
#include "server/socket_helpers/log_sink.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fbz
{

// A connected player as the console lists it.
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

    // Starts the server thread (and the announcer unless lanOnly); returns at once. A server
    // is started once: a second start while it runs does nothing.
    void start(bool lanOnly);
    // Ends the server thread, which closes every connection without a message, then the
    // announcer. Returns when the thread has ended.
    void stop();

    // Console operations (any thread), each serialised with the server thread's passes.
    std::vector<PlayerListEntry> players();
    // Sends a server notice to every connection.
    void sayToAll(std::string_view text);
    // Tells the player "You were kicked" and lets it depart; false when no slot has the id.
    bool kick(std::uint8_t clientId);
    void setMaxPlayers(std::uint8_t maxPlayers);

    // Read by the announcer.
    std::string name() const;
    int port() const { return port_; }
    float version() const { return version_; }
    int connectionCount();
    std::uint8_t maxPlayers();
    bool stopRequested() const { return stopRequested_; }
    // The port the listener is bound to, 0 until it listens (and after the thread ended).
    std::uint16_t listeningPort() const { return listeningPort_; }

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
    struct MessageAction;
    static const MessageAction& actionFor(std::uint8_t id);

    // Server thread (game_server.cpp, server_pass.cpp).
    void run();
    bool establishListener();
    void runPass(PassLock& lock);
    void pollResults(int listenerIndex);
    void acceptConnection(PassLock& lock);
    void refuseConnection(SocketHandle socket, std::uint32_t peerAddress, Admission admission);
    bool walkSlots();
    bool flushQueued();
    bool closeOverdueLogin();
    void closeSlot(ClientSlot& slot, const char* reason);
    void shutdownAllSlots();

    // Slot input and output (slot_io.cpp).
    bool receive(ClientSlot& slot);
    bool flush(ClientSlot& slot);
    void sendTo(ClientSlot& slot, const Message& message);
    void relayToOthers(const ClientSlot& source);
    void relayToAll(const ClientSlot& source);
    void relayToWatchers(const ClientSlot& source);
    void relayTo(const ClientSlot& source, ClientSlot& target);
    void markForClosing(ClientSlot& slot);

    // Lobby and match logic (lobby_actions.cpp, login.cpp, departure.cpp).
    FrameOutcome relayFrameToWatchers(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome relayFrameToOthers(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome endOfSong(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome chat(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome login(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome refuseServerKind(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome ready(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome selectSong(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome fileCheck(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome chooseInstrument(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome chooseGameMode(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome startGame(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome synchStart(ClientSlot& slot, const std::uint8_t* message);
    FrameOutcome watchPlay(ClientSlot& slot, const std::uint8_t* message);
    void startMatch(const ClientSlot& source, std::string_view logLine);
    void welcome(ClientSlot& newcomer);
    void resetLobby();
    void out(std::string_view line) { log_.write(LogStream::Output, line); }
    void error(std::string_view line) { log_.write(LogStream::Error, line); }

    std::array<char, kNameFieldSize> name_{};
    const int port_;
    const float version_ = ProtocolVersion;
    // In accept order; slots keep their address while they live.
    std::vector<std::unique_ptr<ClientSlot>> clients_;
    std::atomic<bool> stopRequested_{false};

    // Lobby state.
    std::uint32_t songId_ = 0;
    std::array<char, kSongNameFieldSize + 1> songName_{};
    std::int32_t difficulty_ = 0;
    std::int32_t reserved_ = 0;
    std::uint8_t leaderId_ = 0;
    std::int32_t lobbyInstrument_ = -1;
    std::int32_t gameMode_ = 0;
    std::uint8_t maxPlayers_;
    // The join password; nothing sets it, so it stays empty.
    std::array<char, kPasswordFieldSize> password_{};
    std::array<std::uint8_t, 256> usedIds_{};
    std::time_t songStartTime_ = 0;
    std::uint8_t songInProgress_ = 0;

    // Guards every slot's send buffer and send count; no other lock is taken while held.
    std::mutex sendLock_;
    // Held by the server thread across each pass except while it waits, and by each console
    // operation: serialises the slot list and the lobby state.
    std::mutex passLock_;
    // Set under passLock_ by console operations that change the list while the server thread
    // waits: that wait's results no longer match the slots.
    bool listChangedWhileWaiting_ = false;

    SocketHandle listener_ = kInvalidSocket;
    std::atomic<std::uint16_t> listeningPort_{0};
    // When a connection refused by the login gate was last logged, per address.
    RefusalLogTimes refusalsLogged_;
    SocketPoller poller_;
    // Ends the server thread's wait: on stop and after console operations.
    WakePipe wake_;
    std::thread thread_;
    LogSink& log_;
    const bool lanOnly_;
    std::unique_ptr<ServerAnnouncer> announcer_;
};

} // namespace fbz
