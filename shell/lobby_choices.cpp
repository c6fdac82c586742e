/*
 * Turns lobby actions into changes of the match state plus a list of effects, which the caller
 * carries out; nothing is sent from here. Opening a song is the longest path: the instruments it
 * offers are worked out first, then one is taken from that offer and announced. Who acts matters
 * throughout, since the leader's choices can set the mode, the song and everybody's instrument,
 * while a member mostly changes its own record.
 */
#include "shell/lobby_choices.h"

#include "persistence/code_page_text.h"

#include <algorithm>

namespace fbz
{
namespace
{

bool listed(const MatchState& state, std::uint8_t id)
{
    return std::find(state.lobbyRows.begin(), state.lobbyRows.end(), id) != state.lobbyRows.end();
}

// The server's id never counts as leading, even when the leader id holds the same value.
bool leading(const MatchState& state)
{
    const std::uint8_t own = ownId(state);
    return own != kServerId && own == state.leaderId;
}

void everybodyPlays(MatchState& state, std::int32_t instrument)
{
    for (auto& entry : state.players)
        entry.second.instrument = instrument;
}

} // namespace

void offerSongInstruments(MatchState& state, const LocalSong& song, std::int32_t difficulty)
{
    // The difficulty indexes the availability table below, so an out-of-range one must stop here.
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return;
    LobbySong& lobby = state.lobbySong;
    const bool guitar = song.available[kGuitar][difficulty];
    const bool bass = song.available[kBass][difficulty];
    lobby.offered.clear();
    if (guitar)
        lobby.offered.push_back(kGuitar);
    if (bass)
        lobby.offered.push_back(kBass);
    // With neither instrument available the offer ends up empty and the players keep the
    // instruments they had.
    if (!lobby.offered.empty())
        for (const std::uint8_t id : state.lobbyRows)
            state.players[id].instrument = lobby.offered.front();
    // The leader may always choose. A member may only when there is a real choice: with guitar and
    // bass both offered, a cooperative member can pick, a competitive one cannot.
    lobby.instrumentChoice = leading(state) || (guitar && bass && state.gameMode == kCooperative);
}

void takeOfferedInstrument(MatchState& state, MatchEffects& effects)
{
    if (state.gameMode == kCompetitive) {
        applyLeaderInstrument(state);
        return;
    }
    const std::int32_t instrument = shownInstrument(state);
    PlayerRecord* own = ownRecord(state);
    // Without a valid shown instrument or an own record, nothing changes and the others are told
    // nothing.
    if (instrument < 0 || own == nullptr)
        return;
    own->instrument = instrument;
    addIntReply(effects, MessageId::Instrument, instrument);
}

MatchEffects toggleReady(MatchState& state)
{
    MatchEffects effects;
    PlayerRecord* own = ownRecord(state);
    // A player without a record, or not yet in a lobby row, gets empty effects.
    if (own == nullptr || !listed(state, ownId(state)))
        return effects;
    // Going back is unconditional; only going ready can be refused, which markReady decides.
    if (own->ready) {
        own->ready = false;
        addByteReply(effects, MessageId::Ready, 0);
    } else if (markReady(*own, true)) {
        addByteReply(effects, MessageId::Ready, 1);
    } else {
        addChat(effects, kRefusedReadyLine);
    }
    return effects;
}

MatchEffects chooseInstrument(MatchState& state, std::int32_t instrument)
{
    MatchEffects effects;
    if (PlayerRecord* own = ownRecord(state))
        own->instrument = instrument;
    addIntReply(effects, MessageId::Instrument, instrument);
    // The local records of all players change at once here, while the reply carries just the one
    // instrument.
    if (ownId(state) == state.leaderId && state.gameMode == kCompetitive)
        everybodyPlays(state, instrument);
    return effects;
}

MatchEffects chooseMode(MatchState& state, std::int32_t mode)
{
    MatchEffects effects;
    if (ownId(state) != state.leaderId)
        return effects;
    state.gameMode = mode;
    addIntReply(effects, MessageId::GameMode, mode);
    applyLeaderInstrument(state);
    return effects;
}

MatchEffects requestStart(MatchState& state)
{
    MatchEffects effects;
    // Only the cooperative mode is checked; in any other mode the request goes out even when
    // players share an instrument.
    if (state.gameMode == kCooperative && hasDuplicateInstruments(state)) {
        addChat(effects, L">Cannot start cooperative game with duplicate instruments");
        return effects;
    }
    Message start;
    makeEmptyMessage(start, MessageId::StartGame);
    effects.replies.push_back(start);
    return effects;
}

MatchEffects openLobbySong(MatchState& state, std::uint32_t songId, const std::string& name,
                           const LocalSong& song, std::int32_t chosenDifficulty)
{
    MatchEffects effects;
    PlayerRecord* own = ownRecord(state);
    if (ownId(state) != state.leaderId) {
        // Checked before anything is changed, so opening the wrong song leaves the member's state
        // untouched.
        if (songId != state.songId) {
            addChat(effects, L">You have to open the same song the lobby leader selected");
            return effects;
        }
        if (own != nullptr)
            own->hasSong = true;
        // The member opened the song itself: now it can choose what it plays.
        offerSongInstruments(state, song, state.difficulty);
        // Needs the offer made just above, and queues its instrument message ahead of the file
        // check.
        takeOfferedInstrument(state, effects);
        addByteReply(effects, MessageId::FileCheck, 1);
        return effects;
    }
    state.songId = songId;
    state.difficulty = chosenDifficulty;
    // Readiness given for the previous song must not carry over to this one.
    clearReady(state);
    state.lobbySong.text = song.title.empty() ? toWide(name.c_str()) : song.title;
    state.lobbySong.difficulty = chosenDifficulty;
    if (own != nullptr)
        own->hasSong = true;
    // Must precede shownInstrument, so that the instrument announced comes from the new song's
    // offer.
    offerSongInstruments(state, song, chosenDifficulty);
    const std::int32_t instrument = shownInstrument(state);
    Message selected;
    makeSongSelected(selected, songId, name, chosenDifficulty, 0, instrument);
    effects.replies.push_back(selected);
    addIntReply(effects, MessageId::Instrument, instrument);
    // The offer reached only the listed rows; this sets every player record to the announced
    // instrument, in cooperative mode too.
    everybodyPlays(state, instrument);
    return effects;
}

} // namespace fbz
