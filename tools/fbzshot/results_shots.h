#pragma once
// The results screen for fbzshot: a song played alone, and a competitive match of three.
#include "menus/song_results.h"

namespace fbz
{
class GUIMainMenu;
}

namespace fbz::shot
{

// Fills `results` with a scripted song (alone or after a match of three) and shows them.
void openResultsPage(GUIMainMenu& menu, SongResults& results, bool match);

} // namespace fbz::shot
