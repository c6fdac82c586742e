#pragma once

#include <irrlicht.h>

namespace fbz::shot
{

// Builds the menu screen with the art of gameDir, opens `page` ("settings", "multiplayer",
// "controls", "serverlist", "chooser", "lobby", "results" or
// "results-match") as a player would see it and writes the
// picture to output.
// The exit status of the program: 0 written, 1 failed, 2 unknown page.
int shootMenu(const char* page, const char* gameDir, const char* output, irr::u32 width,
              irr::u32 height);

} // namespace fbz::shot
