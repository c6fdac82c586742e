#pragma once
// The player's own choices in the lobby as operations on the match state: each changes the
// state and returns what the game must do (the messages for the server, the lines for the
// log). The rules of a new lobby song's instruments are here too, for the song the leader
// selects and the one the server announces alike.
#include "shell/match_effects.h"
#include "shell/match_state.h"

#include <cstdint>
#include <string>

namespace fbz
{

constexpr const wchar_t* kRefusedReadyLine = L"Cannot go ready. The song selected by the lobby "
                                             L"leader was not found in your song database.";

// Offers the instruments the song has at `difficulty`, and every listed player shows the first
// of them. A difficulty that is none leaves the offer as it was.
void offerSongInstruments(MatchState& state, const LocalSong& song, std::int32_t difficulty);
// The own instrument once a song's instruments are offered: the leader's in a competitive
// match, else the one the lobby shows, told to the others.
void takeOfferedInstrument(MatchState& state, MatchEffects& effects);

// Ready and back; ready is refused, with a line, while the lobby song is missing here.
MatchEffects toggleReady(MatchState& state);
// The instrument picked in the lobby's box; a competitive leader picks it for everybody.
MatchEffects chooseInstrument(MatchState& state, std::int32_t instrument);
// The mode picked in the lobby's box; only the leader's counts.
MatchEffects chooseMode(MatchState& state, std::int32_t mode);
// Start: a cooperative match needs every player on another instrument.
MatchEffects requestStart(MatchState& state);
// A song opened in the chooser for the lobby: the leader's selects it, a member's must be the
// leader's song and then counts as having it. `name` is the folder's, as the wire carries it.
MatchEffects openLobbySong(MatchState& state, std::uint32_t songId, const std::string& name,
                           const LocalSong& song, std::int32_t chosenDifficulty);

} // namespace fbz
