/*
 * Keeps a match's players, lobby rows and leader in step. A row is added and dropped together with
 * its player's record, so code that walks the rows can count on finding one; the server has a
 * record but no row. Reads go through find, so asking about an unknown id creates nothing. What
 * the lobby shows or allows is worked out from the records at each call, not stored.
 */
#include "shell/match_state.h"

#include "persistence/code_page_text.h"

#include <algorithm>
#include <string>

namespace fbz
{

MatchState::MatchState()
{
    PlayerRecord server;
    copyToField("Server", server.name, sizeof(server.name));
    server.ready = true;
    players[kServerId] = server;
}

std::uint8_t ownId(const MatchState& state)
{
    // An existing client decides even while its id is still 0; loggedInAs counts only without a
    // client.
    return state.client ? state.client->clientId() : state.loggedInAs;
}

PlayerRecord* playerRecord(MatchState& state, std::uint8_t id)
{
    const auto found = state.players.find(id);
    return id == kServerId || found == state.players.end() ? nullptr : &found->second;
}

PlayerRecord* ownRecord(MatchState& state)
{
    return playerRecord(state, ownId(state));
}

namespace
{

void unlist(MatchState& state, std::uint8_t id)
{
    std::vector<std::uint8_t>& rows = state.lobbyRows;
    rows.erase(std::remove(rows.begin(), rows.end(), id), rows.end());
}

} // namespace

PlayerRecord* upsertPlayer(MatchState& state, std::uint8_t id, std::string_view name,
                           std::int32_t instrument)
{
    if (id == kServerId)
        return nullptr;
    PlayerRecord& record = state.players[id];
    copyToField(std::string(name).c_str(), record.name, sizeof(record.name));
    record.ready = false;
    record.hasSong = false;
    record.instrument = instrument;
    // A player row appears once, however often the server introduces the player.
    unlist(state, id);
    state.lobbyRows.push_back(id);
    // Map entries do not move, so this pointer stays good while others join or leave, until this
    // player is removed.
    return &record;
}

void removePlayer(MatchState& state, std::uint8_t id)
{
    if (id == kServerId)
        return;
    state.players.erase(id);
    unlist(state, id);
}

const char* playerName(const MatchState& state, std::uint8_t id)
{
    const auto found = state.players.find(id);
    return found == state.players.end() ? "" : found->second.name;
}

std::wstring wideName(const char* name)
{
    std::wstring wide;
    // Going through unsigned char keeps bytes above 127 positive where char is signed: 0xE9
    // becomes character 233.
    for (const char* c = name; *c != '\0'; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return wide;
}

void forgetPlayers(MatchState& state)
{
    // erase returns the next entry; stepping on from an erased one would be invalid.
    for (auto entry = state.players.begin(); entry != state.players.end();) {
        if (entry->first == kServerId)
            ++entry;
        else
            entry = state.players.erase(entry);
    }
    state.lobbyRows.clear();
    state.leaderId = 0;
    state.loggedInAs = 0;
}

bool startAllowed(const MatchState& state)
{
    const std::uint8_t own = ownId(state);
    // Before the login the own id and leaderId can both be 0, so comparing them alone would let
    // the start through.
    if (own == kServerId || own != state.leaderId)
        return false;
    // A row without a record counts as not ready; with no rows the test passes.
    return std::all_of(state.lobbyRows.begin(), state.lobbyRows.end(), [&](std::uint8_t id) {
        const auto record = state.players.find(id);
        return record != state.players.end() && record->second.ready;
    });
}

std::int32_t leaderInstrument(const MatchState& state)
{
    const auto leader = state.players.find(state.leaderId);
    return leader == state.players.end() ? kGuitar : leader->second.instrument;
}

std::int32_t applyLeaderInstrument(MatchState& state)
{
    const std::int32_t instrument = leaderInstrument(state);
    for (auto& entry : state.players)
        entry.second.instrument = instrument;
    return instrument;
}

bool hasDuplicateInstruments(const MatchState& state)
{
    std::vector<std::int32_t> taken;
    for (const std::uint8_t id : state.lobbyRows) {
        // at throws for a row without a record, so rows and records must stay paired. Two players
        // with kNoInstrument also count as duplicates.
        const std::int32_t instrument = state.players.at(id).instrument;
        if (std::find(taken.begin(), taken.end(), instrument) != taken.end())
            return true;
        taken.push_back(instrument);
    }
    return false;
}

std::int32_t shownInstrument(const MatchState& state)
{
    const std::vector<std::int32_t>& offered = state.lobbySong.offered;
    if (offered.empty())
        return kNoInstrument;
    std::int32_t playing = kNoInstrument;
    if (state.gameMode == kCompetitive) {
        playing = leaderInstrument(state);
    } else {
        const auto own = state.players.find(ownId(state));
        if (own != state.players.end())
            playing = own->second.instrument;
    }
    // With only kBass offered and a guitar player, this gives kBass.
    return std::find(offered.begin(), offered.end(), playing) != offered.end() ? playing
                                                                               : offered.front();
}

bool markReady(PlayerRecord& record, bool ready)
{
    // Taking ready back is accepted with or without the song.
    if (ready && !record.hasSong)
        return false;
    record.ready = ready;
    return true;
}

void clearReady(MatchState& state)
{
    // The server's mark goes too, which does not hold up startAllowed: it looks at the lobby rows
    // alone.
    for (auto& entry : state.players)
        entry.second.ready = false;
}

double accuracyPercent(std::int32_t hits, std::int32_t judged)
{
    constexpr double kPercent = 100.0;
    // The cast comes before the division, which in integers would drop the fraction: 45 of 60
    // gives 75, not 0.
    return judged == 0 ? 0.0 : static_cast<double>(hits) / judged * kPercent;
}

void sendToServer(MatchState& state, const Message& message)
{
    if (state.client)
        state.client->send(message);
}

} // namespace fbz
