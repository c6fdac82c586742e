#pragma once
// The README's tour of the game: one new player's first song, in pictures.
#include "tools/fbztour/tour_game.h"

#include <string>

namespace fbz::tour
{

// Starts the game on the display, plays the tour and writes its pictures into outputDir.
// False, with the failed step on standard error, when a step did not come about.
bool takeTour(const GameFiles& files, const std::string& display, const std::string& outputDir);

} // namespace fbz::tour
