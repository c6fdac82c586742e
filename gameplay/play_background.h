#pragma once

#include "gameplay/play_resources.h"

#include <irrlicht.h>

namespace fbz
{

// Scales image to cover a width x height screen keeping its proportions (each size
// truncated), resampling bilinearly. Null for an empty image or screen; the caller drops
// the result.
irr::video::IImage* scaleToCover(irr::video::IVideoDriver* driver, irr::video::IImage* image,
                                 irr::s32 width, irr::s32 height);

// Where a picture of the given size is drawn so that it is centred and cropped.
irr::core::position2d<irr::s32> centredCrop(irr::core::dimension2d<irr::u32> picture,
                                            irr::s32 width, irr::s32 height);

// The play screen's background: the texture "game_background" when there is one, else
// data/bg.png scaled to cover the screen and kept under that name; centred and cropped.
// Nothing without either.
bool loadPlayBackground(irr::video::IVideoDriver* driver, irr::s32 width, irr::s32 height,
                        BackgroundImage& background);

} // namespace fbz
