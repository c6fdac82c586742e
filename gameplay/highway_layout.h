#pragma once

#include "gameplay/highway_geometry.h"

#include <rect.h>

#include <vector>

namespace fbz
{

// Lengths across a highway are in highway units, in the Stage's own frame.
constexpr float kLaneSpacing = 15.0f;
constexpr float kFretboardHalfWidth = 40.0f;
// Distance between the highways of the players, across.
constexpr float kStageSpacing = 1000.0f;

// Lane of fret 0..4 across the highway; left-handed play mirrors it.
float laneX(int fret, bool lefthanded);

// The show_player2 setting.
enum class HighwayLayout { Disabled = 0, Splitscreen = 1, PiP = 2 };

struct HighwayPlacement {
    irr::core::rect<irr::s32> view; // 3D viewport
    irr::core::rect<irr::s32> hud;  // viewport the score display is drawn in
    bool hudLeft;                   // score lines start at the left edge, else end at the right
};

// Viewports of the local highway (index 0) and of the others highways (1..others, in
// ascending player id order) on a width x height screen.
std::vector<HighwayPlacement> placeHighways(int others, int width, int height,
                                            HighwayLayout layout);

} // namespace fbz
