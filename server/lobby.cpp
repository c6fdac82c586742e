/*
 * Applies one client message at a time to the lobby state and returns what should follow, without
 * sending, logging or closing anything itself. Each message passes a check of sender and id, then
 * a login check, and is dispatched through a table to a handler. Handlers report back through a
 * LobbyEffects: log lines, the ids to relay the frame to and, for a refusal, the order to close.
 * Messages merely out of turn, such as a song choice by a member who does not lead, are dropped
 * without effect.
 */
#include "server/lobby.h"

#include <array>
#include <cstring>
#include <sstream>

namespace fbz
{

namespace
{
const char kParseError[] = "Error while parsing data";
} // namespace

std::string_view LobbyMember::nameText() const
{
    // A name filling the whole field has no terminating zero, hence the bounded length. The view
    // points into this member and must not outlive it.
    return std::string_view(name.data(), strnlen(name.data(), name.size()));
}

// What the lobby does with each message kind, indexed by id.
struct Lobby::MessageAction {
    MessageId id;
    const char* name;
    // Refused, and the connection closed, from a connection that has not logged in.
    bool needsLogin;
    void (Lobby::*handle)(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
};

const Lobby::MessageAction& Lobby::actionFor(std::uint8_t id)
{
    using M = MessageId;
    // Rows must stay in id order, because the lookup goes by position and never compares the id
    // column: Version is the sixth row, so it answers to id 5.
    static const std::array<MessageAction, kMessageKindCount> actions = {{
        {M::ScoreReport, "ScoreReport", true, &Lobby::relayToWatchers},
        {M::EndOfSongReport, "EndOfSongReport", true, &Lobby::endOfSong},
        {M::CoopResult, "CoopResult", true, &Lobby::relayToWatchers},
        {M::TextMessage, "TextMessage", true, &Lobby::chat},
        {M::Reserved4, "reserved 4", true, &Lobby::relayToOthers},
        {M::Version, "Version", false, &Lobby::login},
        {M::Reserved6, "reserved 6", true, &Lobby::relayToOthers},
        {M::Reserved7, "reserved 7", true, &Lobby::relayToOthers},
        {M::Reserved8, "reserved 8", true, &Lobby::relayToOthers},
        {M::FretEvent, "FretEvent", true, &Lobby::relayToWatchers},
        {M::VersionReply, "VersionReply", true, &Lobby::refuseServerKind},
        {M::PlayerInfo, "PlayerInfo", true, &Lobby::refuseServerKind},
        {M::PlayerLeft, "PlayerLeft", true, &Lobby::refuseServerKind},
        {M::Ready, "Ready", true, &Lobby::ready},
        {M::LobbyLeader, "LobbyLeader", true, &Lobby::refuseServerKind},
        {M::SongSelected, "SongSelected", true, &Lobby::selectSong},
        {M::FileCheck, "FileCheck", true, &Lobby::fileCheck},
        {M::Instrument, "Instrument", true, &Lobby::chooseInstrument},
        {M::GameMode, "GameMode", true, &Lobby::chooseGameMode},
        {M::StartGame, "StartGame", true, &Lobby::startGame},
        {M::SynchStart, "SynchStart", true, &Lobby::synchStart},
        {M::WatchPlay, "WatchPlay", true, &Lobby::watchPlay},
    }};
    // The index is not checked here: callers rule out larger ids first, so kServerHighestMessageId
    // has to stay below kMessageKindCount.
    return actions[id];
}

bool Lobby::needsLogin(std::uint8_t id)
{
    // An id outside the table counts as needing a login, and the short circuit keeps it from
    // reaching actionFor.
    return id >= kMessageKindCount || actionFor(id).needsLogin;
}

LobbyEffects Lobby::receive(std::uint8_t clientId, const std::uint8_t* message, std::time_t now)
{
    LobbyEffects effects;
    LobbyMember* from = find(clientId);
    const std::uint8_t id = message[0];
    if (!from || id > kServerHighestMessageId) {
        effects.log.push_back({LogStream::Error, kParseError});
        effects.after = AfterFrame::Close;
        return effects;
    }
    if (!from->loggedIn && needsLogin(id)) {
        effects.log.push_back({LogStream::Output, "unauthenticated client tried sending something "
                                                  "different than the version packet, packet id: " +
                                                      std::to_string(id)});
        effects.after = AfterFrame::Close;
        return effects;
    }
    (this->*actionFor(id).handle)(*from, Incoming{message, now}, effects);
    return effects;
}

// A connection hears nothing of the lobby before its login is accepted: lobby frames and
// relays go to logged-in members only.
void Lobby::othersOf(const LobbyMember& from, std::vector<std::uint8_t>& ids) const
{
    for (const LobbyMember& each : members_)
        if (each.clientId != from.clientId && each.loggedIn)
            ids.push_back(each.clientId);
}

void Lobby::relayToWatchers(LobbyMember& from, const Incoming&, LobbyEffects& effects)
{
    // The flag stands in for a login test: watchPlay sets it from a message whose table row
    // demands a login.
    for (const LobbyMember& each : members_)
        if (each.clientId != from.clientId && each.watchesPlay == 1)
            effects.relayTo.push_back(each.clientId);
}

void Lobby::relayToOthers(LobbyMember& from, const Incoming&, LobbyEffects& effects)
{
    othersOf(from, effects.relayTo);
}

void Lobby::endOfSong(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    const ScoreRecord score = readScore(in.message);
    std::ostringstream scored;
    scored << from.nameText() << " scored: " << score.score;
    effects.log.push_back({LogStream::Output, scored.str()});
    // Guards the division; 45 hits out of 60 judged logs 75.
    if (score.judged > 0) {
        std::ostringstream accuracy;
        accuracy << "Accuracy: "
                 << static_cast<double>(score.hits) / static_cast<double>(score.judged) * 100.0;
        effects.log.push_back({LogStream::Output, accuracy.str()});
    }
    othersOf(from, effects.relayTo);
    // The first report to arrive ends the song for the whole lobby, even if others have yet to
    // report.
    songInProgress_ = false;
}

void Lobby::chat(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    othersOf(from, effects.relayTo);
    std::string line(from.nameText());
    line += ": ";
    line += readText(in.message);
    effects.log.push_back({LogStream::Output, line});
}

void Lobby::refuseServerKind(LobbyMember&, const Incoming&, LobbyEffects& effects)
{
    effects.log.push_back({LogStream::Error, kParseError});
    effects.after = AfterFrame::Close;
}

void Lobby::ready(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    // A FileCheck stores its raw byte in hasSong; with anything but 1 there, the Ready is dropped
    // and nobody hears of it.
    if (from.hasSong != 1)
        return;
    from.ready = readByteValue(in.message) != 0;
    othersOf(from, effects.relayTo);
}

void Lobby::selectSong(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    if (!from.isLeader)
        return;
    const SongSelectedFields song = readSongSelected(in.message);
    songId_ = song.songId;
    // The name is copied as a raw field, which the message must hold in full; clearing first
    // zeroes any room beyond it, since synchStart reads up to the first zero byte.
    songName_.fill(0);
    std::memcpy(songName_.data(), in.message + wire::kSongName, kSongNameFieldSize);
    difficulty_ = song.difficulty;
    reserved_ = song.reserved;
    // The leader counts as having the song without a FileCheck, so its own Ready is accepted.
    from.hasSong = 1;
    effects.log.push_back({LogStream::Output, "song set to " + song.name});
    // Ready was for the song before: nobody starts a song they have not seen.
    for (LobbyMember& each : members_) {
        each.instrument = song.instrument;
        each.ready = false;
    }
    lobbyInstrument_ = song.instrument;
    othersOf(from, effects.relayTo);
}

void Lobby::fileCheck(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    from.hasSong = readByteValue(in.message);
    othersOf(from, effects.relayTo);
}

void Lobby::chooseInstrument(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    from.instrument = readIntValue(in.message);
    othersOf(from, effects.relayTo);
}

void Lobby::chooseGameMode(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    if (!from.isLeader)
        return;
    gameMode_ = readIntValue(in.message);
    othersOf(from, effects.relayTo);
}

void Lobby::startGame(LobbyMember& from, const Incoming&, LobbyEffects& effects)
{
    if (!from.isLeader)
        return;
    // The leader gets its own frame back too. Clearing the flag makes each member's next
    // SynchStart count as a first one.
    for (LobbyMember& each : members_) {
        if (each.loggedIn)
            effects.relayTo.push_back(each.clientId);
        each.waitingToStart = false;
    }
}

// Starts the match once every logged-in member has reported. With A, B and C logged in, A and B
// return from the loop and C's message starts it; a second message from A before then starts it at
// once. The waiting flags stay set afterwards until startGame clears them.
void Lobby::synchStart(LobbyMember& from, const Incoming& in, LobbyEffects& effects)
{
    const std::string songName(songName_.data());
    if (from.waitingToStart) {
        // A repeated SynchStart: the player waited long enough, start without the others.
        startMatch(in.now, "starting to play song" + songName, effects);
        return;
    }
    from.waitingToStart = true;
    // A connection still waiting for its login is told nothing of the match, so the start
    // does not wait for it either.
    for (const LobbyMember& each : members_)
        if (each.loggedIn && !each.waitingToStart)
            return;
    startMatch(in.now, "starting to play song " + songName, effects);
}

// The relay list includes the sender, so the member whose SynchStart triggered the start gets the
// frame back as well. Clearing ready means the next song needs a new Ready from each member.
void Lobby::startMatch(std::time_t now, std::string logLine, LobbyEffects& effects)
{
    for (LobbyMember& each : members_) {
        each.ready = false;
        if (each.loggedIn)
            effects.relayTo.push_back(each.clientId);
    }
    songStartTime_ = now;
    songInProgress_ = true;
    effects.log.push_back({LogStream::Output, std::move(logLine)});
}

// The byte is stored as sent and nobody is told; relayToWatchers treats only 1 as watching.
void Lobby::watchPlay(LobbyMember& from, const Incoming& in, LobbyEffects&)
{
    from.watchesPlay = readByteValue(in.message);
}

} // namespace fbz
