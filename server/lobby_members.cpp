/*
 * Keeps the list of lobby members and decides what happens when one leaves. The list stays in
 * accept order, which settles who inherits the lead. A departure changes the state and returns the
 * log lines and replies for the caller to carry out. When the last member goes, the selection and
 * match state are cleared for the next one.
 */
#include "server/lobby.h"

#include <algorithm>

namespace fbz
{

// Capacity and password are carried over; the leader, song, mode and match state start from their
// defaults.
Lobby Lobby::emptied() const
{
    Lobby fresh(maxPlayers_);
    fresh.password_ = password_;
    return fresh;
}

// The id must not be in the list yet, since lookups return the first match. Adding a member may
// move the others in memory, so pointers from find or member do not outlast this call.
void Lobby::connect(std::uint8_t clientId)
{
    LobbyMember member;
    member.clientId = clientId;
    members_.push_back(member);
}

LobbyMember* Lobby::find(std::uint8_t clientId)
{
    for (LobbyMember& each : members_)
        if (each.clientId == clientId)
            return &each;
    return nullptr;
}

const LobbyMember* Lobby::member(std::uint8_t clientId) const
{
    for (const LobbyMember& each : members_)
        if (each.clientId == clientId)
            return &each;
    return nullptr;
}

// An unknown id gives empty effects. Example: leader 3 leaves while 5 waits for its login and 7 is
// logged in. 7 gets PlayerLeft for 3, then LobbyLeader naming itself; 5 gets nothing, and the log
// counts 2 clients.
LobbyEffects Lobby::leave(std::uint8_t clientId)
{
    LobbyEffects effects;
    const auto leaving =
        std::find_if(members_.begin(), members_.end(),
                     [&](const LobbyMember& each) { return each.clientId == clientId; });
    if (leaving == members_.end())
        return effects;
    // Nobody was told of a connection that never logged in, so nobody is told it left.
    const bool announced = leaving->loggedIn;
    effects.log.push_back(
        {LogStream::Output, "Client ID " + std::to_string(clientId) + " disconnected"});

    LobbyMember* newLeader = nullptr;
    if (leaving->isLeader) {
        // Stays 0 if nobody else has logged in; the next accepted login then takes the lead in
        // welcome.
        leaderId_ = 0;
        // The lead passes to the first member that has logged in; a connection still waiting
        // for its login could not be told it leads.
        for (LobbyMember& other : members_) {
            if (other.clientId != clientId && other.loggedIn) {
                newLeader = &other;
                break;
            }
        }
        if (newLeader) {
            leaderId_ = newLeader->clientId;
            newLeader->isLeader = true;
        }
    }

    LobbyReply left;
    makeByteMessage(left.message, MessageId::PlayerLeft, clientId);
    LobbyReply leader;
    if (newLeader)
        makeByteMessage(leader.message, MessageId::LobbyLeader, newLeader->clientId);
    for (const LobbyMember& other : members_) {
        if (other.clientId == clientId || !other.loggedIn || !announced)
            continue;
        left.to = other.clientId;
        effects.replies.push_back(left);
        if (newLeader) {
            leader.to = other.clientId;
            effects.replies.push_back(leader);
        }
    }

    // Erasing comes last because it shifts the later members, after which newLeader could point at
    // the wrong one.
    members_.erase(leaving);
    effects.log.push_back(
        {LogStream::Output, "number of clients: " + std::to_string(members_.size())});
    if (members_.empty())
        resetLobby();
    return effects;
}

int Lobby::loggedInCount() const
{
    int count = 0;
    for (const LobbyMember& each : members_)
        if (each.loggedIn)
            ++count;
    return count;
}

// The song's name and difficulty may stay, because welcome sends no selection while songId_ is 0.
// Password and capacity are kept too.
void Lobby::resetLobby()
{
    songInProgress_ = false;
    leaderId_ = 0;
    songId_ = 0;
    lobbyInstrument_ = kUnchosenInstrument;
    gameMode_ = 0;
}

} // namespace fbz
