#pragma once
// A player's score record as the body of the score messages, in both directions.
#include "gameplay/score_record.h"
#include "net/messages.h"

#include <cstdint>

namespace fbz
{

// A score message (report or end-of-song report) carrying `record`.
Message scoreMessage(MessageId id, const ScoreRecord& record);

// The score a received score message carries, into `record`; its kind byte stays.
void readScoreRecord(const std::uint8_t* message, ScoreRecord& record);

} // namespace fbz
