#pragma once

#include <irrlicht.h>

#include <cstdint>

namespace fbz
{

// A background image of the play screen, drawn at the start of every frame.
struct BackgroundImage {
    irr::video::ITexture* texture = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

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
