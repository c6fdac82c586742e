#pragma once
// Plays hand actions on the game's keyboard through X input events, at their times.
#include "tools/fbztour/fret_script.h"
#include "tools/xdriver/x_input.h"

#include <chrono>
#include <vector>

namespace fbz::tour
{

// songStart is the moment song time 0 reaches the strike line. Returns once the last action
// is done, with every fret let go.
void playActions(xdriver::XInput& keyboard, const std::vector<HandAction>& actions,
                 std::chrono::steady_clock::time_point songStart);

} // namespace fbz::tour
