#pragma once
// Carries out what the match asks of the game: the received frames (applied by
// shell/match_frames.*) and the player's lobby choices (shell/lobby_choices.*) return their
// effects, which land here on the lobby window, the other players' highways, the results and
// the flags that move the main loop from the lobby into a song; then the lobby window is
// rebuilt from the match state. Main thread only, frame by frame in arrival order.
#include "shell/match_effects.h"

#include "menus/lobby_view.h"
#include "net/game_client.h"

#include <cstdint>
#include <string>

namespace fbz
{

class GameLobby;
class SongDatabase;
struct SongResults;
struct Game;
struct MatchState;
struct PlayScreen;
struct SongState;

// Everything the match's effects may change besides the match state.
struct MatchView {
    GameLobby& lobby;
    PlayScreen& screen;
    SongState& song;
    SongDatabase& songs;
    bool& waitingForStart; // the play phase waits for the server's go while set
    bool& menuActive;      // clearing it ends the menu phase
    SongResults& results;  // of the song being played or just played
};

// Carries out `effects` in their order, then rebuilds the lobby window when they touched it.
void carryOut(const MatchEffects& effects, MatchState& state, MatchView& view);

// The lobby window as the state has it, and the window rebuilt from it.
LobbyView lobbyView(const MatchState& state);
void showLobby(const MatchState& state, GameLobby& lobby);

// The song in `directory`, and the song database's song of `songId` (not found without one).
LocalSong localSongAt(const std::string& directory);
LocalSong localSong(SongDatabase& songs, std::uint32_t songId);

// Applies one frame (sender byte, message id, body) and carries out what it asks.
void handleMessage(const Frame& frame, MatchState& state, MatchView& view);

// The view of the running game.
MatchView matchView(Game& game);

// Hands every frame the connection has received, oldest first, to handleMessage; nothing
// while not connected. True when there was any.
bool handleReceivedFrames(Game& game);

} // namespace fbz
