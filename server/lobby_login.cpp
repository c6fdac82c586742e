#include "server/lobby.h"

#include "server/unique_name.h"

#include <algorithm>
#include <cstring>

namespace fbz
{

// The first frame of every connection: checks, unique name, reply, then the lobby state for
// the newcomer. A later check overrides the result of an earlier one.
void Lobby::login(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    const VersionFields version = readVersion(in.message);
    LoginResult result = LoginResult::Accepted;

    std::vector<std::string_view> otherNames;
    for (const LobbyMember& other : members_)
        if (other.clientId != from.clientId)
            otherNames.push_back(other.nameText());
    const std::string name = uniqueName(version.name, from.clientId, otherNames);
    from.name.fill(0);
    std::memcpy(from.name.data(), name.data(), std::min(name.size(), from.name.size() - 1));

    if (version.version != ProtocolVersion) {
        effects.log.push_back({LogStream::Output, "Client version differs from Server"});
        result = LoginResult::VersionMismatch;
    }
    if (!passwordMatches(password_, in.message + wire::kVersionPassword)) {
        effects.log.push_back({LogStream::Output, "Wrong password"});
        effects.wrongPassword = true;
        result = LoginResult::WrongPassword;
    }
    // Only logged-in players count: connections still waiting for their login have caps of
    // their own (server/login_gate.h), so idle sockets cannot make the server full.
    const int othersLoggedIn = loggedInCount() - (from.loggedIn ? 1 : 0);
    if (othersLoggedIn >= maxPlayers_) {
        effects.log.push_back({LogStream::Output, "Server is full"});
        result = LoginResult::ServerFull;
    } else if (result == LoginResult::Accepted) {
        from.loggedIn = true;
    }

    LobbyReply reply{from.clientId, {}};
    makeVersionReply(reply.message, from.clientId, result, from.nameText());
    effects.replies.push_back(reply);
    if (result != LoginResult::Accepted) {
        effects.after = AfterFrame::FlushAndClose;
        return;
    }
    welcome(from, effects);
    if (songInProgress_) {
        const long seconds = static_cast<long>(in.now - songStartTime_);
        LobbyReply notice{from.clientId, {}};
        makeText(notice.message, "The current song was started " + std::to_string(seconds) +
                                     " seconds ago, you will have to wait until it finishes "
                                     "before you can start playing.");
        effects.replies.push_back(notice);
    }
    effects.log.push_back(
        {LogStream::Output, "Player \"" + std::string(from.nameText()) + "\" connected."});
}

// The selection, the logged-in members (and the newcomer to each of them), the lead when
// nobody holds it, and the game mode.
void Lobby::welcome(LobbyMember& newcomer, LobbyEffects& effects)
{
    const std::uint8_t id = newcomer.clientId;
    LobbyReply reply;
    if (songId_ != 0 && leaderId_ != 0) {
        reply.to = id;
        makeSongSelected(reply.message, songId_, songName_.data(), difficulty_, reserved_, 0);
        effects.replies.push_back(reply);
    }
    for (const LobbyMember& other : members_) {
        if (other.clientId == id || !other.loggedIn)
            continue;
        reply.to = other.clientId;
        makePlayerInfo(reply.message, newcomer.nameText(), id, false, false, newcomer.isLeader,
                       lobbyInstrument_);
        effects.replies.push_back(reply);
        reply.to = id;
        makePlayerInfo(reply.message, other.nameText(), other.clientId, other.ready, other.hasSong,
                       other.isLeader, other.instrument);
        effects.replies.push_back(reply);
    }
    reply.to = id;
    if (leaderId_ == 0) {
        makeByteMessage(reply.message, MessageId::LobbyLeader, id);
        effects.replies.push_back(reply);
        leaderId_ = id;
        newcomer.isLeader = true;
        songId_ = 0;
        lobbyInstrument_ = kUnchosenInstrument;
        gameMode_ = 0;
        songInProgress_ = false;
    }
    makeIntMessage(reply.message, MessageId::GameMode, gameMode_);
    effects.replies.push_back(reply);
}

} // namespace fbz
