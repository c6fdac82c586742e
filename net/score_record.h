#pragma once
// A player's score: what a highway keeps while its song plays, and the body of the score
// messages, which the codec writes field by field in this order.
#include <cstdint>

namespace fbz
{

struct ScoreRecord {
    std::int32_t level = 1; // multiplier level, 1 to 4
    std::int32_t streak = 0;
    std::int32_t bestStreak = 0;
    double score = 0.0;
    std::int32_t hits = 0;
    std::int32_t judged = 0; // hits plus notes that passed unhit
};

} // namespace fbz
