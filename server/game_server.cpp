/*
 * Runs the server's life from start to stop: the owning thread launches one server thread, which
 * opens the listener, loops over passes until asked to stop, and then closes what it holds.
 * Stopping sets an atomic flag, signals the wake pipe and joins the thread. The outcome of opening
 * the listener goes through a small state with its own lock and condition variable, so another
 * thread can wait for it without touching the pass lock.
 */
#include "server/game_server.h"

#include "platform/master_host/master_host.h"
#include "platform/socket/socket_error.h"
#include "platform/socket/socket_error_text.h"
#include "server/master_announcer.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace fbz
{

namespace
{

constexpr std::chrono::milliseconds kStartStopDelay{1};
constexpr std::chrono::milliseconds kCrashedServerWait{3000};

} // namespace

GameServer::GameServer(std::string_view name, int port, int maxPlayers, bool lanOnly, LogSink& log,
                       std::unique_ptr<ServerAnnouncer> announcer)
    : port_(port), lobby_(static_cast<std::uint8_t>(maxPlayers)), log_(log), lanOnly_(lanOnly),
      announcer_(announcer ? std::move(announcer)
                           : std::make_unique<MasterAnnouncer>(defaultMasterHost(), log))
{
    // name_ starts zeroed, but a name that fills it leaves no terminating zero; name() therefore
    // bounds its search by the array size.
    std::memcpy(name_.data(), name.data(), std::min(name.size(), name_.size()));
}

GameServer::~GameServer()
{
    // Destroying a std::thread that is still joinable terminates the process, so the thread is
    // stopped and joined first.
    if (thread_.joinable())
        stop();
}

void GameServer::start(bool lanOnly)
{
    std::this_thread::sleep_for(kStartStopDelay);
    if (thread_.joinable())
        return;
    if (stopRequested_) {
        out("Server has not shut down yet, waiting 3 seconds");
        std::this_thread::sleep_for(kCrashedServerWait);
        if (stopRequested_) {
            out("Server seems to have crashed, giving up.");
            settleListener(ListenerState::Failed, 0);
            return;
        }
    }
    out("Starting server...");
    // Set before the thread exists, so Starting can never overwrite the outcome that thread
    // reports.
    settleListener(ListenerState::Starting, 0);
    // Cleared here rather than by the new thread, so a stop right after this start is never
    // lost.
    stopRequested_ = false;
    thread_ = std::thread(&GameServer::run, this);
    if (!lanOnly && !lanOnly_ && announcer_)
        announcer_->start(*this);
}

void GameServer::stop()
{
    std::this_thread::sleep_for(kStartStopDelay);
    out("Stopping server...");
    // The flag goes first: a thread woken before it was set could go back to waiting and leave the
    // join below hanging.
    stopRequested_ = true;
    wake_.signal();
    // The thread closes its listener and every connection before it ends; waiting for it
    // (rather than a fixed half second) keeps every slot alive until the thread is done.
    if (thread_.joinable())
        thread_.join();
    if (announcer_)
        announcer_->stop();
}

// Server thread: owns the listener, the slots and the lobby state; takes passLock_ for
// each pass and sendLock_ for every send buffer access.
void GameServer::run()
{
    // On failure the thread ends here but stays joinable until stop() joins it.
    if (!establishListener())
        return;
    PassLock lock(passLock_);
    while (!stopRequested_)
        runPass(lock);
    shutdownAllSlots();
    unwatchListener();
    closeSocket(listener_);
    listener_ = kInvalidSocket;
    listeningPort_ = 0;
}

bool GameServer::establishListener()
{
    out("Establishing the listener...");
    listener_ = createTcpSocket();
    bool listening = false;
    if (listener_ != kInvalidSocket) {
        allowAddressReuse(listener_);
        if (!bindSocket(listener_, {listenAddress_, static_cast<std::uint16_t>(port_)}))
            error(socketErrorText("bind() failed", 0));
        else
            listening =
                listenSocket(listener_) && setNonBlocking(listener_, true) && watchListener();
    }
    if (!listening) {
        // Read before the cleanup, whose own socket calls could replace the code.
        const int code = lastSocketError();
        out("");
        out(socketErrorText("establish listener", code));
        unwatchListener();
        if (listener_ != kInvalidSocket)
            closeSocket(listener_);
        listener_ = kInvalidSocket;
        settleListener(ListenerState::Failed, code);
        return false;
    }
    // With port 0 the real number is known only after binding; it is stored before the state
    // settles, so a waiter that sees Listening can also read the port.
    listeningPort_ = localPort(listener_);
    out("Waiting for connections on port " + std::to_string(listeningPort_.load()));
    settleListener(ListenerState::Listening, 0);
    return true;
}

void GameServer::settleListener(ListenerState state, int error)
{
    {
        std::lock_guard<std::mutex> lock(listenerLock_);
        listenerState_ = state;
        listenerError_ = error;
    }
    listenerSettled_.notify_all();
}

GameServer::ListenerState GameServer::waitForListener(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(listenerLock_);
    // The predicate covers both spurious wake-ups and an outcome settled before the wait began.
    listenerSettled_.wait_for(lock, timeout,
                              [this] { return listenerState_ != ListenerState::Starting; });
    return listenerState_;
}

int GameServer::listenerError()
{
    std::lock_guard<std::mutex> lock(listenerLock_);
    return listenerError_;
}

void GameServer::shutdownAllSlots()
{
    for (const std::unique_ptr<ClientSlot>& slot : clients_) {
        const int pending = socketPendingError(slot->socket);
        if (pending != 0)
            error(socketErrorText("", pending));
        closeConnection(*slot);
    }
    clients_.clear();
    // These raw pointers would dangle now that the owning list is cleared.
    slotById_.fill(nullptr);
    // The lobby's members are the slots: none remains.
    lobby_ = lobby_.emptied();
}

std::string GameServer::name() const
{
    return std::string(name_.data(), strnlen(name_.data(), name_.size()));
}

int GameServer::connectionCount()
{
    // Waits for a running pass to release the lock; calling this with passLock_ already held would
    // deadlock, as std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(passLock_);
    return static_cast<int>(clients_.size());
}

std::uint8_t GameServer::maxPlayers()
{
    std::lock_guard<std::mutex> lock(passLock_);
    return lobby_.maxPlayers();
}

} // namespace fbz
