#pragma once

#include "charts/frets.h"
#include "net/score_record.h"

#include <cstdint>

namespace fbz
{

// Everything a song says to and hears from the match it belongs to: the client connection
// that carries the player's reports and the match state that takes the messages received.
// The song play loop and the in-game receiver reach the network only through this.
class MatchHooks
{
  public:
    virtual ~MatchHooks() = default;

    // True while connected to a server.
    virtual bool connected() const = 0;
    // Hands every message received since the last call, oldest first, to the match state.
    virtual void handleReceivedMessages() = 0;
    // Queue one message each on the client connection.
    virtual void queueScoreReport(const ScoreRecord& record) = 0;
    virtual void queueCoopResult(std::uint8_t value) = 0; // 1 strum hit, 0 miss or drop
    virtual void queueFretEvent(std::uint8_t value) = 0;  // fret pressed, or fret + 5 released
};

// Values of the cooperative result and fret event messages.
constexpr std::uint8_t kCoopHit = 1;
constexpr std::uint8_t kCoopMiss = 0;
constexpr std::uint8_t kFretReleasedOffset = kFretCount; // releases follow the five presses

} // namespace fbz
