#pragma once

namespace fbz
{

class Stage;

// The score display of one highway: player name, score, streak with the best streak,
// level and accuracy, one line each, at the left edge (hudLeft) or ending 10 pixels before
// the right edge, in the stage's HUD font and the theme's font colour. Drawn in the current
// viewport; nothing without a font.
void drawHud(const Stage& stage);

} // namespace fbz
