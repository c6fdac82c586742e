#pragma once
// What every frame received from the server does to the match state, the lobby window, the
// other players' highways and the flags that move the main loop from the lobby into a song.
// Main thread only, frame by frame in arrival order.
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

// Everything a received frame may change besides the match state.
struct MatchView {
    GameLobby& lobby;
    PlayScreen& screen;
    SongState& song;
    SongDatabase& songs;
    bool& waitingForStart; // the play phase waits for the server's go while set
    bool& menuActive;      // clearing it ends the menu phase
    SongResults& results;  // of the song being played or just played
};

// Applies one frame (sender byte, message id, body). A frame that is not exactly one whole
// message of a kind the client knows changes nothing.
void handleMessage(const Frame& frame, MatchState& state, MatchView& view);

// Fills the lobby's instrument box with the instruments the song in `directory` has at
// `difficulty`.
void offerSongInstruments(const std::string& directory, std::int32_t difficulty, GameLobby& lobby);
// A new lobby song: every ready mark was for the song before, on every record and row.
void clearReadyForNewSong(MatchState& state, GameLobby& lobby);
// A member's instrument after the box was filled for a new song: the leader's in a
// competitive match, else the one the box shows, told to the others.
void takeOfferedInstrument(MatchState& state, GameLobby& lobby);

// How the lobby names the song in `directory`: its song.ini title and artist ("Title -
// Artist", or the title alone), or `name` when the song has no title.
std::wstring lobbySongText(const std::string& directory, const std::wstring& name);

// The view of the running game.
MatchView matchView(Game& game);

// Hands every frame the connection has received, oldest first, to handleMessage; nothing
// while not connected. True when there was any.
bool handleReceivedFrames(Game& game);

} // namespace fbz
