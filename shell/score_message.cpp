/*
 * Copies six score values between a player's record and ScoreFields, leaving the byte layout to
 * makeScore and readScore. Reading overwrites just those six, so the caller's record must already
 * hold whatever else it needs.
 */
#include "shell/score_message.h"

namespace fbz
{

Message scoreMessage(MessageId id, const ScoreRecord& record)
{
    ScoreFields fields;
    fields.level = record.level;
    fields.streak = record.streak;
    fields.bestStreak = record.bestStreak;
    fields.score = record.score;
    fields.hits = record.hits;
    fields.judged = record.judged;
    Message message;
    makeScore(message, id, fields);
    return message;
}

void readScoreRecord(const std::uint8_t* message, ScoreRecord& record)
{
    const ScoreFields fields = readScore(message);
    record.level = fields.level;
    record.streak = fields.streak;
    record.bestStreak = fields.bestStreak;
    record.score = fields.score;
    record.hits = fields.hits;
    record.judged = fields.judged;
}

} // namespace fbz
