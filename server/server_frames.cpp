/*
 * Turns the bytes received on a slot into lobby calls and carries out the effects the lobby
 * returns: log lines, replies, relays and closing. A departing slot takes the same route, with the
 * effects of lobby_.leave. Frames stay at the front of the receive buffer until their effects are
 * done, because relaying copies them from there. The file also gives the login gate its view of
 * the connections.
 */
#include "server/game_server.h"

#include "net/frame_extraction.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <ctime>

namespace fbz
{

// Server thread: every complete frame at the front of the slot's receive buffer goes to the
// lobby, and what the lobby answers is carried out on the slots.
GameServer::FrameOutcome GameServer::handleFrames(ClientSlot& slot)
{
    for (;;) {
        const FrameView frame =
            scanFrame(slot.recvBuffer.data(), slot.recvCount, kServerHighestMessageId);
        if (frame.scan == FrameScan::UnknownId) {
            slotLine(slot, LogStream::Error, "Error while parsing data");
            markForClosing(slot);
            return FrameOutcome::Drop;
        }
        if (frame.scan == FrameScan::NeedMore)
            return FrameOutcome::Stay;
        const std::uint8_t* message = slot.recvBuffer.data() + kSenderByteSize;
        // Held before the lobby sees it, so the password isn't even checked yet. Frames behind the
        // Version wait too, and retryHeldLogins calls handleFrames again once the hold is over.
        if (message[0] == static_cast<std::uint8_t>(MessageId::Version) && holdLogin(slot))
            return FrameOutcome::Stay;
        const LobbyEffects effects = lobby_.receive(slot.clientId, message, std::time(nullptr));
        if (effects.wrongPassword && lobby_.hasPassword())
            noteWrongPassword(wrongPasswords_, slot.peerAddress, std::chrono::steady_clock::now());
        // Asked after the lobby took the frame, so an accepted login's lines are a player's.
        if (carryOut(slot, effects, !loggedIn(slot)) == FrameOutcome::Drop)
            return FrameOutcome::Drop;
        // Every frame is consumed exactly once, also when the lobby refused it.
        consumeFront(slot.recvBuffer.data(), slot.recvCount, frame.length);
    }
}

// A login on a server with a password waits while its address has used up its wrong
// passwords; true when it waits (its Version stays at the front of the buffer).
bool GameServer::holdLogin(ClientSlot& slot)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const PasswordTime allowed = lobby_.hasPassword() && !loggedIn(slot)
                                     ? passwordTryAllowedAt(wrongPasswords_, slot.peerAddress, now)
                                     : now;
    if (allowed <= now) {
        slot.loginHeld = false;
        return false;
    }
    // Logged only when a hold begins; a retry that is held again just moves loginHeldUntil. The
    // wait is rounded up, so 200 ms left reads as 1 second, not 0.
    if (!slot.loginHeld) {
        const auto wait = std::chrono::ceil<std::chrono::seconds>(allowed - now);
        connectionLine(slot.peerAddress, LogStream::Error,
                       "Too many wrong passwords from " + dottedAddress(slot.peerAddress) +
                           ", the login on socket " + std::to_string(slot.socket) + " waits " +
                           std::to_string(wait.count()) + " seconds.");
    }
    slot.loginHeld = true;
    slot.loginHeldUntil = allowed;
    return true;
}

GameServer::FrameOutcome GameServer::carryOut(ClientSlot& source, const LobbyEffects& effects,
                                              bool aboutConnection)
{
    for (const LobbyLogLine& line : effects.log) {
        if (aboutConnection)
            connectionLine(source.peerAddress, line.stream, line.text);
        else
            log_.write(line.stream, line.text);
    }
    // Ids without a slot are skipped. sendTo tries to send at once, while relayTo only queues and
    // leaves the sending to a later flush.
    for (const LobbyReply& reply : effects.replies)
        if (ClientSlot* target = slotWithId(reply.to))
            sendTo(*target, reply.message);
    for (const std::uint8_t id : effects.relayTo)
        if (ClientSlot* target = slotWithId(id))
            relayTo(source, *target);
    switch (effects.after) {
    case AfterFrame::Consume:
        return FrameOutcome::Stay;
    case AfterFrame::FlushAndClose:
        // Gives bytes still queued, such as a reply from above, one more chance to reach the
        // client before the caller closes the slot.
        flush(source);
        break;
    case AfterFrame::Close:
        break;
    }
    markForClosing(source);
    return FrameOutcome::Drop;
}

void GameServer::depart(ClientSlot& slot)
{
    // Read before lobby_.leave changes the membership, since it decides whether the leaving lines
    // go through the per-address log limit. closeConnection comes before leave for the same
    // reason: it asks loggedIn as well.
    const bool wasPlayer = loggedIn(slot);
    closeConnection(slot);
    const std::uint8_t id = slot.clientId;
    carryOut(slot, lobby_.leave(id), !wasPlayer);
    slotById_[id] = nullptr;
    // Destroys the slot, so the reference is dead afterwards and an iteration over clients_ is no
    // longer valid; callers that walk the list return and start over.
    clients_.erase(std::find_if(
        clients_.begin(), clients_.end(),
        [&](const std::unique_ptr<ClientSlot>& entry) { return entry.get() == &slot; }));
}

ClientSlot* GameServer::slotWithId(std::uint8_t clientId) const
{
    // Id 0 stands for the server and is never given to a slot, so it yields null, as does an id
    // not in use.
    return slotById_[clientId];
}

bool GameServer::loggedIn(const ClientSlot& slot) const
{
    const LobbyMember* member = lobby_.member(slot.clientId);
    return member && member->loggedIn;
}

GateEntry GameServer::gateEntry(const ClientSlot& slot) const
{
    return {slot.peerAddress, slot.acceptedAt, loggedIn(slot), slot.loginHeld, slot.loginHeldUntil};
}

// Entries must keep the order of clients_: acceptConnection uses the index the gate picks to
// choose the slot that gives way. Login states are collected by id first, which saves a member
// lookup per slot.
GateList GameServer::gateList() const
{
    std::array<bool, kClientIdCount> loggedIn{};
    for (const LobbyMember& member : lobby_.members())
        loggedIn[member.clientId] = member.loggedIn;
    GateList connections;
    connections.reserve(clients_.size());
    for (const std::unique_ptr<ClientSlot>& slot : clients_)
        connections.push_back({slot->peerAddress, slot->acceptedAt, loggedIn[slot->clientId],
                               slot->loginHeld, slot->loginHeldUntil});
    return connections;
}

} // namespace fbz
