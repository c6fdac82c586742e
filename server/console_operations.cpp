#include "server/game_server.h"

namespace fbz
{

namespace
{
const char kKickNotice[] = "You were kicked";
} // namespace

// Console thread: each operation holds passLock_, so the server thread is in its wait (or
// between passes) and no slot changes under it; the wake-up makes the server drop that wait's
// results and watch the changed slots.
std::vector<PlayerListEntry> GameServer::players()
{
    std::lock_guard<std::mutex> lock(passLock_);
    std::vector<PlayerListEntry> list;
    for (const LobbyMember& member : lobby_.members())
        list.push_back({member.clientId, std::string(member.nameText())});
    return list;
}

void GameServer::sayToAll(std::string_view text)
{
    std::lock_guard<std::mutex> lock(passLock_);
    Message message;
    makeText(message, text);
    // Connections still waiting for their login hear nothing of the lobby.
    for (const std::unique_ptr<ClientSlot>& slot : clients_)
        if (loggedIn(*slot))
            sendTo(*slot, message);
    listChangedWhileWaiting_ = true;
    wake_.signal();
}

bool GameServer::kick(std::uint8_t clientId)
{
    std::lock_guard<std::mutex> lock(passLock_);
    ClientSlot* slot = slotWithId(clientId);
    if (!slot)
        return false;
    if (loggedIn(*slot)) {
        Message notice;
        makeText(notice, kKickNotice);
        sendTo(*slot, notice);
    }
    depart(*slot);
    listChangedWhileWaiting_ = true;
    wake_.signal();
    return true;
}

void GameServer::setMaxPlayers(std::uint8_t maxPlayers)
{
    std::lock_guard<std::mutex> lock(passLock_);
    lobby_.setMaxPlayers(maxPlayers);
}

void GameServer::setPassword(std::string_view password,
                             std::chrono::milliseconds wrongPasswordWindow)
{
    std::lock_guard<std::mutex> lock(passLock_);
    lobby_.setPassword(password);
    wrongPasswords_.window = wrongPasswordWindow;
}

} // namespace fbz
