/*
 * Opens the OpenGL window a picture is drawn in and copies a drawn frame out of it into an engine
 * image. The copy goes straight to OpenGL, so the window's context must be current, and it has to
 * happen after drawing and before endScene.
 */
#include "tools/fbzshot/back_buffer.h"

#include <GL/gl.h>

#include <iostream>
#include <vector>

namespace fbz::shot
{

irr::IrrlichtDevice* openShotWindow(irr::u32 width, irr::u32 height, irr::u8 antiAlias)
{
    irr::SIrrlichtCreationParameters params;
    params.DriverType = irr::video::EDT_OPENGL;
    params.WindowSize = irr::core::dimension2d<irr::u32>(width, height);
    params.Bits = 32;
    params.AntiAlias = antiAlias;
    params.Stencilbuffer = false;
    irr::IrrlichtDevice* device = irr::createDeviceEx(params);
    if (!device) {
        std::cerr << "fbzshot: no OpenGL window\n";
        return nullptr;
    }
    // Set after creation, so the engine's messages while it starts up are not held back by it.
    device->getLogger()->setLogLevel(irr::ELL_ERROR);
    return device;
}

irr::video::IImage* readBackBuffer(irr::video::IVideoDriver* driver, irr::u32 width,
                                   irr::u32 height)
{
    std::vector<irr::u32> pixels(static_cast<std::size_t>(width) * height);
    glReadBuffer(GL_BACK);
    // The bytes form 0xAARRGGBB in a little-endian u32, which is what SColor expects.
    glReadPixels(0, 0, static_cast<GLsizei>(width), static_cast<GLsizei>(height), GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels.data());
    irr::video::IImage* image = driver->createImage(
        irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(width, height));
    for (irr::u32 y = 0; y < height; ++y) {
        for (irr::u32 x = 0; x < width; ++x) {
            // Rows come bottom first; the window has no alpha, so the picture is opaque.
            image->setPixel(
                x, height - 1 - y,
                irr::video::SColor(pixels[static_cast<std::size_t>(y) * width + x] | 0xff000000));
        }
    }
    return image;
}

} // namespace fbz::shot
