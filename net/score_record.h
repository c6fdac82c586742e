#pragma once
// A player's score: what a highway keeps while its song plays, and the body of the score
// messages, which the codec writes field by field in this order.
#include <cmath>
#include <cstdint>
#include <limits>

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

// A reported score as the integer shown and stored: truncated toward zero, and held inside
// the integer range (a peer may send any double; NaN shows as 0).
inline std::int32_t truncatedScore(double score)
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

} // namespace fbz
