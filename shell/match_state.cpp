#include "shell/match_state.h"

#include "persistence/code_page_text.h"

#include <cmath>
#include <limits>
#include <string>

namespace fbz
{

MatchState::MatchState()
{
    PlayerRecord server;
    copyToField("Server", server.name, sizeof(server.name));
    server.ready = 1;
    players[kServerId] = server;
}

std::uint8_t ownId(const MatchState& state)
{
    return state.client ? state.client->clientId() : kServerId;
}

PlayerRecord* upsertPlayer(MatchState& state, std::uint8_t id, std::string_view name,
                           std::int32_t instrument)
{
    if (id == kServerId)
        return nullptr;
    PlayerRecord& record = state.players[id];
    copyToField(std::string(name).c_str(), record.name, sizeof(record.name));
    record.ready = 0;
    record.hasSong = 0;
    record.instrument = instrument;
    return &record;
}

const char* playerName(const MatchState& state, std::uint8_t id)
{
    const auto found = state.players.find(id);
    return found == state.players.end() ? "" : found->second.name;
}

void forgetPlayers(MatchState& state)
{
    for (auto entry = state.players.begin(); entry != state.players.end();) {
        if (entry->first == kServerId)
            ++entry;
        else
            entry = state.players.erase(entry);
    }
    state.leaderId = 0;
}

bool startAllowed(bool everyRowReady, std::uint8_t ownClientId, std::uint8_t leaderId)
{
    return everyRowReady && ownClientId == leaderId;
}

std::int32_t applyLeaderInstrument(MatchState& state)
{
    const auto leader = state.players.find(state.leaderId);
    const std::int32_t instrument =
        leader == state.players.end() ? kGuitar : leader->second.instrument;
    for (auto& entry : state.players)
        entry.second.instrument = instrument;
    return instrument;
}

std::int32_t truncatedScore(double score)
{
    if (std::isnan(score))
        return 0;
    constexpr double kLowest = std::numeric_limits<std::int32_t>::min();
    constexpr double kHighest = std::numeric_limits<std::int32_t>::max();
    if (score <= kLowest)
        return std::numeric_limits<std::int32_t>::min();
    if (score >= kHighest)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(score);
}

double accuracyPercent(std::int32_t hits, std::int32_t judged)
{
    constexpr double kPercent = 100.0;
    return judged == 0 ? 0.0 : static_cast<double>(hits) / judged * kPercent;
}

void sendToServer(MatchState& state, const Message& message)
{
    if (state.client)
        state.client->send(message);
}

} // namespace fbz
