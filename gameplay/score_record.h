#pragma once

#include <cstdint>

namespace fbz
{

// A player's score in one song. The local highway's record is kept by the judgement; the
// other players' records are overwritten by their score reports. The protocol module
// encodes it field by field behind a kind byte (29 bytes on the wire, no padding).
struct ScoreRecord {
    std::uint8_t kind = 0;   // message kind byte when the record is sent
    std::int32_t level = 1;  // score multiplier, 1 to 4
    std::int32_t streak = 0; // notes hit in a row; a chord counts once
    std::int32_t bestStreak = 0;
    double score = 0.0;      // points, earned only by held sustains
    std::int32_t hits = 0;   // judgements that were hits
    std::int32_t judged = 0; // hits plus notes that passed unhit
};

} // namespace fbz
