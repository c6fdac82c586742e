#include "shell/client_match_hooks.h"

#include "shell/game.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "net/messages.h"

namespace fbz
{

bool ClientMatchHooks::connected() const
{
    return game_.matchState.connected != 0;
}

void ClientMatchHooks::handleReceivedMessages()
{
    handleReceivedFrames(game_);
}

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

void ClientMatchHooks::queueScoreReport(const ScoreRecord& record)
{
    sendToServer(game_.matchState, scoreMessage(MessageId::ScoreReport, record));
}

void ClientMatchHooks::queueCoopResult(std::uint8_t value)
{
    Message message;
    makeByteMessage(message, MessageId::CoopResult, value);
    sendToServer(game_.matchState, message);
}

void ClientMatchHooks::queueFretEvent(std::uint8_t value)
{
    Message message;
    makeByteMessage(message, MessageId::FretEvent, value);
    sendToServer(game_.matchState, message);
}

} // namespace fbz
