#include "server/game_server.h"

#include "platform/socket/socket_error.h"
#include "platform/socket/socket_error_text.h"

#include <chrono>

namespace fbz
{

namespace
{

// Winsock's socket sets held 64 sockets; every connection is watched here, but operators
// still get the warning at the 64th.
constexpr std::size_t kWarnConnectionCount = 64;
// Out of descriptors, the listener stays readable and every accept fails: wait a little
// before the next pass instead of spinning.
constexpr std::chrono::milliseconds kAcceptBackoff{100};

} // namespace

// One pass: wait for the listener and every slot, then accept and walk the slots. Called
// with passLock_ held; the lock is released only during the wait.
void GameServer::runPass(PassLock& lock)
{
    poller_.clear();
    const int wakeIndex = poller_.add(wake_.readHandle(), true, false);
    const int listenerIndex = poller_.add(listener_, true, false);
    {
        std::lock_guard<std::mutex> sendGuard(sendLock_);
        for (const std::unique_ptr<ClientSlot>& slot : clients_)
            poller_.add(slot->socket, slot->recvCount<kRecvBufferSize, slot->sendCount> 0);
    }
    listChangedWhileWaiting_ = false;
    // The wait ends at the next login deadline, so an idle connection is closed on time even
    // when nothing else happens.
    const int timeoutMs = msUntilLoginDeadline(gateList(), std::chrono::steady_clock::now());

    lock.unlock();
    const int ready = poller_.wait(timeoutMs);
    const int waitError = lastSocketError();
    lock.lock();

    if (stopRequested_)
        return;
    if (ready < 0) {
        error(socketErrorText("select() failed", waitError));
        return;
    }
    if (ready > 0) {
        if (poller_.readable(wakeIndex))
            wake_.drain();
        if (listChangedWhileWaiting_)
            return;
        pollResults(listenerIndex);

        if (poller_.readable(listenerIndex)) {
            acceptConnection(lock);
        } else if (poller_.failed(listenerIndex)) {
            error(socketErrorText("Exception on listening socket", socketPendingError(listener_)));
            return;
        }
        while (walkSlots()) {
        }
        while (flushQueued()) {
        }
    }
    // After the reads, so a login that completes in this pass is never cut off.
    while (closeOverdueLogin()) {
    }
}

void GameServer::pollResults(int listenerIndex)
{
    int index = listenerIndex + 1;
    for (const std::unique_ptr<ClientSlot>& slot : clients_) {
        slot->pollRead = poller_.readable(index);
        slot->pollWrite = poller_.writable(index);
        slot->pollException = poller_.failed(index);
        ++index;
    }
}

void GameServer::acceptConnection(PassLock& lock)
{
    Ipv4Endpoint peer;
    const SocketHandle socket = acceptSocket(listener_, &peer);
    if (socket == kInvalidSocket) {
        const int code = lastSocketError();
        if (code == kSockWouldBlock)
            return; // the connection went away between the wait and the accept
        error(socketErrorText("accept() failed", code));
        if (code == kSockTooManySockets) {
            lock.unlock();
            std::this_thread::sleep_for(kAcceptBackoff);
            lock.lock();
        }
        return;
    }
    const Admission admission = admitConnection(gateList(), peer.address);
    if (admission != Admission::Admit) {
        refuseConnection(socket, peer.address, admission);
        return;
    }
    out("Accepted connection from " + dottedAddress(peer.address) + ":" +
        std::to_string(peer.port) + ", socket " + std::to_string(socket) + ".");
    adoptConnection(socket, peer.address);
}

// Closed at once, before it takes an id; logged at most once an interval per address.
void GameServer::refuseConnection(SocketHandle socket, std::uint32_t peerAddress,
                                  Admission admission)
{
    if (refusalLogDue(refusalsLogged_, peerAddress, std::chrono::steady_clock::now())) {
        const std::string address = dottedAddress(peerAddress);
        const std::string onSocket = "on socket " + std::to_string(socket) + " closed.";
        if (admission == Admission::AddressAtCap)
            error("Too many connections from " + address + " have not logged in yet, connection " +
                  onSocket);
        else
            error("Too many connections have not logged in yet, connection from " + address + " " +
                  onSocket);
    }
    closeSocket(socket);
}

ClientSlot* GameServer::adoptConnection(SocketHandle socket, std::uint32_t peerAddress)
{
    int id = 1;
    while (id < kClientIdCount && slotById_[static_cast<std::size_t>(id)] != nullptr)
        ++id;
    if (id == kClientIdCount) {
        // Ids are one byte and 0 is the server: a 256th connection cannot be told apart.
        error("All 255 client IDs are in use, connection on socket " + std::to_string(socket) +
              " closed.");
        closeSocket(socket);
        return nullptr;
    }
    out("number of clients: " + std::to_string(clients_.size() + 1));
    out("Client ID " + std::to_string(id));
    auto slot = std::make_unique<ClientSlot>();
    slot->socket = socket;
    slot->clientId = static_cast<std::uint8_t>(id);
    slot->peerAddress = peerAddress;
    slot->acceptedAt = std::chrono::steady_clock::now();
    slotById_[static_cast<std::size_t>(id)] = slot.get();
    lobby_.connect(slot->clientId);
    clients_.push_back(std::move(slot));
    if (clients_.size() >= kWarnConnectionCount)
        out("WARNING: More than 63 client connections accepted.  This will not work reliably "
            "on some Winsock stacks!");
    setNonBlocking(socket, true);
    // Relayed frames leave at once instead of waiting for the client's acknowledgements.
    setNoDelay(socket);
    return clients_.back().get();
}

// Handles the slots' events of this pass; true when a slot was closed, so the walk starts
// again from the first slot (handled events are already cleared).
bool GameServer::walkSlots()
{
    for (const std::unique_ptr<ClientSlot>& entry : clients_) {
        ClientSlot& slot = *entry;
        if (slot.pollException) {
            slot.pollException = false;
            closeSlot(slot, "General socket error");
            return true;
        }
        if (slot.pollRead) {
            slot.pollRead = false;
            if (!receive(slot)) {
                closeSlot(slot, "Read error");
                return true;
            }
        }
        if (slot.pollWrite) {
            slot.pollWrite = false;
            if (!flush(slot)) {
                closeSlot(slot, "Write error");
                return true;
            }
        }
    }
    return false;
}

// Sends what this pass queued for every slot, so relayed frames leave now rather than after
// the next wait; true when a slot was closed, so the walk starts again from the first slot.
bool GameServer::flushQueued()
{
    for (const std::unique_ptr<ClientSlot>& entry : clients_) {
        if (!flush(*entry)) {
            closeSlot(*entry, "Write error");
            return true;
        }
    }
    return false;
}

// Closes the first connection whose login deadline has passed; true when one was closed.
bool GameServer::closeOverdueLogin()
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    for (const std::unique_ptr<ClientSlot>& entry : clients_) {
        ClientSlot& slot = *entry;
        if (!loginOverdue(gateEntry(slot), now))
            continue;
        error("Socket " + std::to_string(slot.socket) + " did not log in within " +
              std::to_string(kLoginDeadline.count()) + " seconds. Shutting down.");
        depart(slot);
        return true;
    }
    return false;
}

void GameServer::closeSlot(ClientSlot& slot, const char* reason)
{
    int pending = socketPendingError(slot.socket);
    if (pending == 0)
        pending = slot.lastError;
    if (pending != 0)
        error(socketErrorText(reason, pending));
    depart(slot);
}

} // namespace fbz
