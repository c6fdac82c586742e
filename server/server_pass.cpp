#include "server/game_server.h"

#include "platform/socket/socket_error.h"
#include "platform/socket/socket_error_text.h"

#include <algorithm>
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

// Event keys: the two fixed entries, then each slot's adoption number above its client id
// (the number starts at 1, so a slot's key never equals a fixed one).
constexpr std::uint64_t kWakeKey = 0;
constexpr std::uint64_t kListenerKey = 1;
constexpr int kClientIdBits = 8;
constexpr std::uint64_t kClientIdMask = (std::uint64_t{1} << kClientIdBits) - 1;
constexpr SocketInterest kReadOnly{true, false};

} // namespace

// One pass: wait for the listener and every slot, then accept and walk the slots. Called
// with passLock_ held; the lock is released only during the wait.
void GameServer::runPass(PassLock& lock)
{
    while (watchSlots()) {
    }
    listChangedWhileWaiting_ = false;
    // The wait ends at the next login deadline, so an idle connection is closed on time even
    // when nothing else happens, and when a summary of left-out log lines is due.
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const int loginMs = msUntilLoginDeadline(gateList(), now);
    const bool loginsWaiting = loginMs >= 0;
    const int summaryMs = msUntilConnectionLogSummary(connectionLog_, now);
    const int timeoutMs =
        loginMs < 0 || summaryMs < 0 ? std::max(loginMs, summaryMs) : std::min(loginMs, summaryMs);

    lock.unlock();
    const int ready = events_.wait(ready_.data(), kWaitCapacity, timeoutMs);
    const int waitError = lastSocketError();
    lock.lock();

    if (stopRequested_)
        return;
    if (ready < 0) {
        error(socketErrorText("select() failed", waitError));
        return;
    }
    if (ready > 0) {
        if (waitReported(ready, kWakeKey))
            wake_.drain();
        if (listChangedWhileWaiting_)
            return;
        if (handOutEvents(ready))
            acceptConnection(lock);
        while (walkSlots()) {
        }
        while (flushQueued()) {
        }
    }
    // After the reads, so a login that completes in this pass is never cut off. Only when a
    // connection waited for its login as the pass began: one accepted since is not due yet.
    if (loginsWaiting) {
        while (retryHeldLogins()) {
        }
        while (closeOverdueLogin()) {
        }
    }
    writeConnectionLogSummaries();
}

// The wake pipe and the listener are watched from the listener's start to the thread's end.
bool GameServer::watchListener()
{
    return events_.open() && events_.add(wake_.readHandle(), kWakeKey, kReadOnly) &&
           events_.add(listener_, kListenerKey, kReadOnly);
}

// Also after a partial watchListener, so the next start can add both again.
void GameServer::unwatchListener()
{
    events_.remove(wake_.readHandle());
    events_.remove(listener_);
}

// Brings the event set in line with what each slot waits for: reads while its receive buffer
// has room, writes while bytes wait to be sent. The kernel is told only of changes, so a
// steady relay costs no call here. A slot the set refuses is closed; true then, and the walk
// starts again from the first slot.
bool GameServer::watchSlots()
{
    ClientSlot* refused = nullptr;
    {
        std::lock_guard<std::mutex> sendGuard(sendLock_);
        for (const std::unique_ptr<ClientSlot>& entry : clients_) {
            ClientSlot& slot = *entry;
            SocketInterest wanted;
            wanted.read = slot.recvCount < kRecvBufferSize;
            wanted.write = slot.sendCount > 0;
            if (slot.watched && wanted == slot.interest)
                continue;
            const bool done = slot.watched ? events_.change(slot.socket, slot.eventKey, wanted)
                                           : events_.add(slot.socket, slot.eventKey, wanted);
            if (!done) {
                refused = &slot;
                break;
            }
            slot.watched = true;
            slot.interest = wanted;
        }
    }
    if (!refused)
        return false;
    refused->lastError = lastSocketError();
    closeSlot(*refused, "General socket error");
    return true;
}

bool GameServer::waitReported(int count, std::uint64_t key) const
{
    const auto end = ready_.begin() + count;
    return std::find_if(ready_.begin(), end,
                        [&](const SocketEvent& event) { return event.key == key; }) != end;
}

// Gives each slot what the wait reported for it; true when the listener has a connection.
// A key whose slot has gone, or whose client id now belongs to a later slot, is skipped.
bool GameServer::handOutEvents(int count)
{
    bool listenerReady = false;
    for (int i = 0; i < count; ++i) {
        const SocketEvent& event = ready_[static_cast<std::size_t>(i)];
        if (event.key == kListenerKey) {
            listenerReady = event.readable;
            continue;
        }
        ClientSlot* slot = slotById_[event.key & kClientIdMask];
        if (event.key == kWakeKey || !slot || slot->eventKey != event.key)
            continue;
        slot->pollRead = event.readable;
        slot->pollWrite = event.writable;
    }
    return listenerReady;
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
    const AdmissionDecision decision = admitConnection(gateList(), peer.address);
    if (decision.admission == Admission::AddressAtCap) {
        refuseConnection(socket, peer.address);
        return;
    }
    if (decision.admission == Admission::MakeRoom)
        giveWay(*clients_[decision.givesWay]);
    connectionLine(peer.address, LogStream::Output,
                   "Accepted connection from " + dottedAddress(peer.address) + ":" +
                       std::to_string(peer.port) + ", socket " + std::to_string(socket) + ".");
    adoptConnection(socket, peer.address);
}

// Closed at once, before it takes an id.
void GameServer::refuseConnection(SocketHandle socket, std::uint32_t peerAddress)
{
    connectionLine(peerAddress, LogStream::Error,
                   "Too many connections from " + dottedAddress(peerAddress) +
                       " have not logged in yet, connection on socket " + std::to_string(socket) +
                       " closed.");
    closeSocket(socket);
}

// A connection waiting for its login makes room for a newer one (login_gate.h says which).
void GameServer::giveWay(ClientSlot& slot)
{
    connectionLine(slot.peerAddress, LogStream::Error,
                   "Too many connections have not logged in yet, connection from " +
                       dottedAddress(slot.peerAddress) + " on socket " +
                       std::to_string(slot.socket) + " closed.");
    depart(slot);
}

ClientSlot* GameServer::adoptConnection(SocketHandle socket, std::uint32_t peerAddress)
{
    int id = 1;
    while (id < kClientIdCount && slotById_[static_cast<std::size_t>(id)] != nullptr)
        ++id;
    if (id == kClientIdCount) {
        // Ids are one byte and 0 is the server: a 256th connection cannot be told apart.
        connectionLine(peerAddress, LogStream::Error,
                       "All 255 client IDs are in use, connection on socket " +
                           std::to_string(socket) + " closed.");
        closeSocket(socket);
        return nullptr;
    }
    connectionLine(peerAddress, LogStream::Output,
                   "number of clients: " + std::to_string(clients_.size() + 1));
    connectionLine(peerAddress, LogStream::Output, "Client ID " + std::to_string(id));
    auto slot = std::make_unique<ClientSlot>();
    slot->socket = socket;
    slot->clientId = static_cast<std::uint8_t>(id);
    slot->peerAddress = peerAddress;
    slot->acceptedAt = std::chrono::steady_clock::now();
    slot->eventKey = (++slotsAdopted_ << kClientIdBits) | static_cast<std::uint64_t>(id);
    slotById_[static_cast<std::size_t>(id)] = slot.get();
    lobby_.connect(slot->clientId);
    clients_.push_back(std::move(slot));
    if (clients_.size() >= kWarnConnectionCount)
        connectionLine(peerAddress, LogStream::Output,
                       "WARNING: More than 63 client connections accepted.  This will not work "
                       "reliably on some Winsock stacks!");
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

// Checks the held logins whose wait is over (one may be held again when another's wrong
// password used up the address's tries); true when one was closed, so the walk starts again.
bool GameServer::retryHeldLogins()
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    for (const std::unique_ptr<ClientSlot>& entry : clients_) {
        ClientSlot& slot = *entry;
        if (!slot.loginHeld || slot.loginHeldUntil > now)
            continue;
        if (handleFrames(slot) == FrameOutcome::Drop) {
            closeSlot(slot, "Read error");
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
        connectionLine(slot.peerAddress, LogStream::Error,
                       "Socket " + std::to_string(slot.socket) + " did not log in within " +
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
        slotLine(slot, LogStream::Error, socketErrorText(reason, pending));
    depart(slot);
}

} // namespace fbz
