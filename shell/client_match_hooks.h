#pragma once
// The song's line to its match: received frames go to the match state, reports go out on
// the client connection.
#include "gameplay/match_hooks.h"
#include "net/messages.h"

namespace fbz
{

struct Game;

class ClientMatchHooks : public MatchHooks
{
  public:
    explicit ClientMatchHooks(Game& game) : game_(game) {}

    bool connected() const override;
    void handleReceivedMessages() override;
    void queueScoreReport(const ScoreRecord& record) override;
    void queueCoopResult(std::uint8_t value) override;
    void queueFretEvent(std::uint8_t value) override;

  private:
    Game& game_;
};

} // namespace fbz
