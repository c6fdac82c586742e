#pragma once

#include <irrlicht.h>

namespace fbz::shot
{

// An OpenGL window of the picture's size with the engine's log quiet but for errors; null
// (with a line on standard error) when there is none.
irr::IrrlichtDevice* openShotWindow(irr::u32 width, irr::u32 height, irr::u8 antiAlias = 0);

// The frame just drawn, read from the back buffer before it is shown (the engine's own
// screenshot reads the front buffer, which a virtual display does not keep). The caller
// drops the image.
irr::video::IImage* readBackBuffer(irr::video::IVideoDriver* driver, irr::u32 width,
                                   irr::u32 height);

} // namespace fbz::shot
