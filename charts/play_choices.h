#pragma once
// What a player picks before a song: the instrument, the difficulty and, in a match, the game
// mode. The numbers are the ones charts, the settings file, player records, the lobby's boxes
// and the wire use; the names are the ones the menus show.
#include <cstdint>

namespace fbz
{

// The instruments a chart has a part for, in chart order.
constexpr std::int32_t kGuitar = 0;
constexpr std::int32_t kBass = 1;
constexpr int kInstrumentCount = 2;
// A lobby member who has not chosen yet.
constexpr std::int32_t kNoInstrument = -1;
// The lobby's players table also names instrument 2, drums, which no chart has a part for.
constexpr int kNamedInstrumentCount = 3;
constexpr const wchar_t* kInstrumentNames[kNamedInstrumentCount] = {L"Guitar", L"Bass", L"Drums"};

// 0 "Very Easy" to 3 "Hard".
constexpr int kDifficultyCount = 4;
constexpr const wchar_t* kDifficultyNames[kDifficultyCount] = {L"Very Easy", L"Easy", L"Medium",
                                                               L"Hard"};

// The GameMode message's values and the items of the lobby's mode box.
constexpr std::int32_t kCompetitive = 0;
constexpr std::int32_t kCooperative = 1;
constexpr int kGameModeCount = 2;
constexpr const wchar_t* kGameModeNames[kGameModeCount] = {L"Competitive", L"Cooperative"};

} // namespace fbz
