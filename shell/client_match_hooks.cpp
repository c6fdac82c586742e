/*
 * Forwards a song's match traffic to the shared match state: incoming frames are handled on the
 * game, and each queued report is built as a local message, then passed to sendToServer.
 */
#include "shell/client_match_hooks.h"

#include "shell/game.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "net/messages.h"

namespace fbz
{

bool ClientMatchHooks::connected() const
{
    // The flag is read afresh on every call, so a song sees a disconnect on its next query.
    return game_.matchState.connected != 0;
}

void ClientMatchHooks::handleReceivedMessages()
{
    handleReceivedFrames(game_);
}

void ClientMatchHooks::queueScoreReport(const ScoreRecord& record)
{
    Message message;
    makeScore(message, MessageId::ScoreReport, record);
    sendToServer(game_.matchState, message);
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
