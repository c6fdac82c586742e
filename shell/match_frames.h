#pragma once
// What a frame received from the server does to the match: one operation that changes the
// state and returns what the game must do besides (shell/match_messages.cpp carries it out).
// It touches no window, highway or socket; the song database is asked through `songs`.
#include "shell/match_effects.h"
#include "shell/match_state.h"

#include "net/game_client.h"

namespace fbz
{

// Applies one frame (sender byte, message id, body). A frame that is not exactly one whole
// message of a kind the client knows changes nothing.
MatchEffects applyFrame(MatchState& state, const Frame& frame, const SongLookup& songs);

} // namespace fbz
