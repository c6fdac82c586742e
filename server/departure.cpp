/*
 * Removes one connection from the server: the socket is closed, the id freed, a new leader picked
 * if the departing one led, and the remaining slots told, all before the slot itself is destroyed.
 * When the last slot goes, the song, leader, instrument and mode are reset for whoever connects
 * next.
 */
#include "server/game_server.h"

#include "server/socket_helpers/close_gracefully.h"

#include <algorithm>

namespace fbz
{

void GameServer::depart(ClientSlot& slot)
{
    closeGracefully(slot.socket, log_);
    const std::uint8_t id = slot.clientId;
    out("Client ID " + std::to_string(id) + " disconnected");
    usedIds_[id] = 0;

    // Stays null when no logged-in member remains, in which case no leader message goes out.
    ClientSlot* newLeader = nullptr;
    if (slot.isLeader) {
        leaderId_ = 0;
        // The lead passes to the first member that has logged in; a connection still waiting
        // for its login could not be told it leads.
        for (const std::unique_ptr<ClientSlot>& other : clients_) {
            if (other->clientId != id && other->authenticated) {
                newLeader = other.get();
                break;
            }
        }
        if (newLeader) {
            leaderId_ = newLeader->clientId;
            newLeader->isLeader = 1;
        }
    }

    Message left;
    makeByteMessage(left, MessageId::PlayerLeft, id);
    Message leader;
    if (newLeader)
        makeByteMessage(leader, MessageId::LobbyLeader, newLeader->clientId);
    for (const std::unique_ptr<ClientSlot>& other : clients_) {
        if (other->clientId == id)
            continue;
        sendTo(*other, left);
        if (newLeader)
            sendTo(*other, leader);
    }

    // Erasing the owning pointer destroys the slot, so `slot` dangles from here on and must not be
    // used below.
    clients_.erase(std::find_if(
        clients_.begin(), clients_.end(),
        [&](const std::unique_ptr<ClientSlot>& entry) { return entry.get() == &slot; }));
    out("number of clients: " + std::to_string(clients_.size()));
    if (clients_.empty())
        resetLobby();
}

void GameServer::resetLobby()
{
    songInProgress_ = 0;
    leaderId_ = 0;
    songId_ = 0;
    lobbyInstrument_ = -1;
    gameMode_ = 0;
}

} // namespace fbz
