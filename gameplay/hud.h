#pragma once

#include <string>
#include <vector>

namespace fbz
{

class Stage;

// The score display of one highway: player name, score, streak with the best streak,
// level and accuracy, one line each, at the left edge (hudLeft) or ending 10 pixels before
// the right edge, in the stage's HUD font and the theme's font colour. Drawn in the current
// viewport; nothing without a font.
void drawHud(const Stage& stage);

// Lines that say what kind of play this is ("Practice" and what is practised), centred at the
// top of the highway's score display, in the same font and colour.
void drawBanner(const Stage& stage, const std::vector<std::wstring>& lines);

} // namespace fbz
