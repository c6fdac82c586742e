#pragma once
// The game's view of a multiplayer match: the connection, the own server while hosting or
// playing alone, who is in the lobby with their ready, song and instrument marks, who leads,
// the game mode and which song the leader chose. It is the only copy of that state: the lobby
// window is rebuilt from it. Owned by the game for the life of the program; main thread only.
#include "charts/play_choices.h"
#include "net/game_client.h"
#include "net/protocol.h"
#include "server/game_server.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fbz
{

// The server's own id as a sender of notices.
constexpr std::uint8_t kServerId = 0;
// The lobby's "not chosen" is the one the wire carries.
static_assert(kNoInstrument == kUnchosenInstrument, "one value for a player without instrument");

struct PlayerRecord {
    char name[kNameFieldSize] = {}; // narrow, NUL-terminated: at most 63 bytes
    bool ready = false;
    bool hasSong = false;
    std::int32_t instrument = kGuitar; // kGuitar, kBass or kNoInstrument
};

// The leader's song as this machine has it.
struct LobbySong {
    // The song's name as the lobby shows it; none before the first song.
    std::optional<std::wstring> text;
    std::int32_t difficulty = -1; // as the leader chose it; shown only when it is one
    // The instruments the song has here at its difficulty, in the order they are offered.
    std::vector<std::int32_t> offered;
    // The own instrument may be chosen from the offered ones.
    bool instrumentChoice = false;
};

struct MatchState {
    // Holds the "Server" record, which names the sender of server notices and is never a
    // lobby row.
    MatchState();

    std::uint8_t connected = 0; // a client exists and was started
    std::uint8_t hosting = 0;   // the client's server is our own (hosted or single play)
    std::unique_ptr<GameClient> client;
    std::unique_ptr<GameServer> server;
    std::uint8_t leaderId = 0;
    std::int32_t difficulty = 0; // of the selected song, 0 to 3
    std::uint32_t songId = 0;    // of the selected song
    std::int32_t gameMode = kCompetitive;
    // The id the last login reply gave; the own id of a state without a connection.
    std::uint8_t loggedInAs = 0;
    std::map<std::uint8_t, PlayerRecord> players;
    // The ids the lobby lists, in the order the server introduced them.
    std::vector<std::uint8_t> lobbyRows;
    LobbySong lobbySong;
    // The connection was made by a double click in the server list (or its password
    // question), and its server answered "Wrong password": the game asks for the password.
    bool joinedFromList = false;
    bool passwordRefused = false;
};

// The own client id, 0 before the login. The connection's reader knows it before the login
// reply's frame is handled; without a connection the login reply tells it.
std::uint8_t ownId(const MatchState& state);
// The own record; null before the login or while the server has not introduced it.
PlayerRecord* ownRecord(MatchState& state);
// The record of a player other than the server; null for the server and for a stranger.
PlayerRecord* playerRecord(MatchState& state, std::uint8_t id);

// Takes the record of `id` (creating it) and sets its name (cut to 63 bytes), not ready,
// without the song and the instrument, and lists it last in the lobby. The server's record is
// never replaced: for id 0 nothing changes and null is returned.
PlayerRecord* upsertPlayer(MatchState& state, std::uint8_t id, std::string_view name,
                           std::int32_t instrument);
// Drops the record and the lobby row of a player who left (never the server's record).
void removePlayer(MatchState& state, std::uint8_t id);

// The name of `id`, empty for an id without a record. Unlike a map lookup it adds no record:
// a stray sender must not become a lobby member with a highway in the next song.
const char* playerName(const MatchState& state, std::uint8_t id);

// A name as it travels, shown byte for byte: each byte the character of its number.
std::wstring wideName(const char* name);

// Forgets every player but the server, for a new connection: the records of an ended
// connection must not give the next song highways for players who are not there.
void forgetPlayers(MatchState& state);

// The Start button is enabled only for the leader (once logged in), when every lobby row is
// ready.
bool startAllowed(const MatchState& state);

// The leader's instrument; guitar while the leader has no record.
std::int32_t leaderInstrument(const MatchState& state);
// Competitive mode: everybody plays the leader's instrument. Sets every record to it and
// returns it.
std::int32_t applyLeaderInstrument(MatchState& state);

// A cooperative song needs every listed player on another instrument.
bool hasDuplicateInstruments(const MatchState& state);

// The instrument the lobby's box shows: the leader's in a competitive match and the own one in
// a cooperative match, when the song offers it; else the first offered, else none.
std::int32_t shownInstrument(const MatchState& state);

// Ready needs the lobby song: a listed player without it stays unready. False when refused.
bool markReady(PlayerRecord& record, bool ready);

// A new lobby song: every ready mark was for the song before.
void clearReady(MatchState& state);

// Hits per judged note in percent; 0 when nothing was judged.
double accuracyPercent(std::int32_t hits, std::int32_t judged);

// Queues a message on the connection; nothing without a client.
void sendToServer(MatchState& state, const Message& message);

} // namespace fbz
