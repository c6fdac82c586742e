#pragma once

#include <cstdint>

namespace fbz
{

#pragma pack(push, 1)
// A player's score, packed without gaps: it is also the body of the score messages.
struct ScoreRecord {
    std::uint8_t kind = 0;  // message kind byte when the record is sent
    std::int32_t level = 1; // multiplier level, 1 to 4
    std::int32_t streak = 0;
    std::int32_t bestStreak = 0;
    double score = 0.0;
    std::int32_t hits = 0;
    std::int32_t judged = 0; // hits plus notes that passed unhit
};
#pragma pack(pop)

static_assert(sizeof(ScoreRecord) == 29, "the score record travels as 29 packed bytes");

} // namespace fbz
