#pragma once
// The game's view of a multiplayer match: the connection, the own server while hosting or
// playing alone, who is in the lobby, who leads and which song the leader chose. Owned by
// the game for the life of the program; main thread only.
#include "charts/play_choices.h"
#include "net/game_client.h"
#include "net/protocol.h"
#include "server/game_server.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

namespace fbz
{

// The server's own id as a sender of notices.
constexpr std::uint8_t kServerId = 0;

struct PlayerRecord {
    char name[kNameFieldSize] = {}; // narrow, NUL-terminated: at most 63 bytes
    std::uint8_t ready = 0;
    std::uint8_t hasSong = 0;
    std::int32_t instrument = kGuitar; // 0 guitar, 1 bass, -1 none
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
    std::map<std::uint8_t, PlayerRecord> players;
    // The connection was made by a double click in the server list (or its password
    // question), and its server answered "Wrong password": the game asks for the password.
    bool joinedFromList = false;
    bool passwordRefused = false;
};

// The own client id, 0 before the login (or without a client).
std::uint8_t ownId(const MatchState& state);

// Takes the record of `id` (creating it) and sets its name (cut to 63 bytes), not ready,
// without the song and the instrument. The server's record is never replaced: for id 0
// nothing changes and null is returned.
PlayerRecord* upsertPlayer(MatchState& state, std::uint8_t id, std::string_view name,
                           std::int32_t instrument);

// The name of `id`, empty for an id without a record. Unlike a map lookup it adds no record:
// a stray sender must not become a lobby member with a highway in the next song.
const char* playerName(const MatchState& state, std::uint8_t id);

// Forgets every player but the server, for a new connection: the records of an ended
// connection must not give the next song highways for players who are not there.
void forgetPlayers(MatchState& state);

// The Start button is enabled only for the leader, when every lobby row shows ready.
bool startAllowed(bool everyRowReady, std::uint8_t ownClientId, std::uint8_t leaderId);

// Competitive mode: everybody plays the leader's instrument. Sets every record to it and
// returns it (the leader's record is read as is; a missing one counts as guitar).
std::int32_t applyLeaderInstrument(MatchState& state);

// A score of a report as the integer shown and stored: truncated toward zero, and held
// inside the integer range (a peer may send any double).
std::int32_t truncatedScore(double score);
// Hits per judged note in percent; 0 when nothing was judged.
double accuracyPercent(std::int32_t hits, std::int32_t judged);

// Queues a message on the connection; nothing without a client.
void sendToServer(MatchState& state, const Message& message);

} // namespace fbz
