/*
 * Handles a client's Version message: it names the player, checks version, password and room, and
 * answers with the result. A refused client gets its reply flushed before the slot is marked for
 * closing. An accepted one is then brought up to date with the lobby, and it becomes the leader if
 * there is none.
 */
#include "server/game_server.h"

#include "server/unique_name.h"

#include <cstring>
#include <ctime>

namespace fbz
{

// The first frame of every connection: checks, unique name, reply, then the lobby state for
// the newcomer.
GameServer::FrameOutcome GameServer::login(ClientSlot& slot, const std::uint8_t* message)
{
    // Each check runs whatever the earlier ones found, and the last failure is the one reported. A
    // client with a wrong version and a wrong password on a full server leaves three log lines and
    // is told ServerFull.
    const VersionFields version = readVersion(message);
    LoginResult result = LoginResult::Accepted;

    std::vector<std::string_view> otherNames;
    for (const std::unique_ptr<ClientSlot>& other : clients_)
        if (other->clientId != slot.clientId)
            otherNames.push_back(other->nameText());
    // The name is set before the checks because the reply carries it even when the login is
    // refused.
    slot.setName(uniqueName(version.name, slot.clientId, otherNames));

    if (version.version != version_) {
        out("Client version differs from Server");
        result = LoginResult::VersionMismatch;
    }
    // The stored password may fill its array without a terminator, so strnlen bounds the length by
    // the array's size.
    if (version.password !=
        std::string_view(password_.data(), strnlen(password_.data(), password_.size()))) {
        out("Wrong password");
        result = LoginResult::WrongPassword;
    }
    // Connections that have not logged in count too.
    if (clients_.size() > maxPlayers_) {
        out("Server is full");
        result = LoginResult::ServerFull;
    } else if (result == LoginResult::Accepted) {
        slot.authenticated = 1;
    }

    Message reply;
    makeVersionReply(reply, slot.clientId, result, slot.nameText());
    sendTo(slot, reply);
    if (result != LoginResult::Accepted) {
        // The reply has to leave the send buffer before the slot is marked for closing, or the
        // client might not learn why it was refused.
        flush(slot);
        markForClosing(slot);
        return FrameOutcome::Drop;
    }
    welcome(slot);
    return FrameOutcome::Stay;
}

// The order matters: the newcomer hears of the song and the players before the lead is settled,
// and the game mode goes out after a possible reset.
void GameServer::welcome(ClientSlot& newcomer)
{
    Message message;
    if (songId_ != 0 && leaderId_ != 0) {
        makeSongSelected(message, songId_, songName_.data(), difficulty_, reserved_, 0);
        sendTo(newcomer, message);
    }
    // Introduces both sides in one pass: the other client hears of the newcomer, and the newcomer
    // hears of that client with its current flags.
    for (const std::unique_ptr<ClientSlot>& other : clients_) {
        if (other->clientId == newcomer.clientId)
            continue;
        makePlayerInfo(message, newcomer.nameText(), newcomer.clientId, false, false,
                       newcomer.isLeader, lobbyInstrument_);
        sendTo(*other, message);
        makePlayerInfo(message, other->nameText(), other->clientId, other->ready, other->hasSong,
                       other->isLeader, other->instrument);
        sendTo(newcomer, message);
    }
    // Whoever logs in while nobody leads starts with a fresh lobby. Clearing songInProgress_ here
    // also keeps the notice below from being sent.
    if (leaderId_ == 0) {
        makeByteMessage(message, MessageId::LobbyLeader, newcomer.clientId);
        sendTo(newcomer, message);
        leaderId_ = newcomer.clientId;
        newcomer.isLeader = 1;
        songId_ = 0;
        lobbyInstrument_ = -1;
        gameMode_ = 0;
        songInProgress_ = 0;
    }
    makeIntMessage(message, MessageId::GameMode, gameMode_);
    sendTo(newcomer, message);
    if (songInProgress_) {
        const long seconds = static_cast<long>(std::time(nullptr) - songStartTime_);
        makeText(message, "The current song was started " + std::to_string(seconds) +
                              " seconds ago, you will have to wait until it finishes before "
                              "you can start playing.");
        sendTo(newcomer, message);
    }
    out("Player \"" + std::string(newcomer.nameText()) + "\" connected.");
}

} // namespace fbz
