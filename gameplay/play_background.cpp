#include "gameplay/play_background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fbz
{

using namespace irr;

namespace
{

const char* const kBackgroundName = "game_background";

} // namespace

video::IImage* scaleToCover(video::IVideoDriver* driver, video::IImage* image, s32 width,
                            s32 height)
{
    const core::dimension2d<u32> source = image->getDimension();
    if (source.Width == 0 || source.Height == 0 || width <= 0 || height <= 0)
        return nullptr;
    const double sw = source.Width;
    const double sh = source.Height;
    core::dimension2d<u32> target;
    if (static_cast<double>(width) / height >= sw / sh)
        target = core::dimension2d<u32>(width, static_cast<u32>(sh * width / sw));
    else
        target = core::dimension2d<u32>(static_cast<u32>(sw * height / sh), height);
    if (target.Width == 0 || target.Height == 0)
        return nullptr;
    video::IImage* scaled = driver->createImage(video::ECF_A8R8G8B8, target);
    // Each target pixel maps back to a source position and blends the four source pixels
    // around it by distance.
    const double stepX = sw / target.Width;
    const double stepY = sh / target.Height;
    for (u32 y = 0; y < target.Height; ++y) {
        const double fy = std::min(y * stepY, sh - 1.0);
        const u32 y0 = static_cast<u32>(fy);
        const u32 y1 = std::min(y0 + 1, source.Height - 1);
        const double wy = fy - y0;
        for (u32 x = 0; x < target.Width; ++x) {
            const double fx = std::min(x * stepX, sw - 1.0);
            const u32 x0 = static_cast<u32>(fx);
            const u32 x1 = std::min(x0 + 1, source.Width - 1);
            const double wx = fx - x0;
            const video::SColor c00 = image->getPixel(x0, y0);
            const video::SColor c10 = image->getPixel(x1, y0);
            const video::SColor c01 = image->getPixel(x0, y1);
            const video::SColor c11 = image->getPixel(x1, y1);
            auto blend = [&](u32 a, u32 b, u32 c, u32 d) {
                const double top = a + (static_cast<double>(b) - a) * wx;
                const double bottom = c + (static_cast<double>(d) - c) * wx;
                return static_cast<u32>(std::lround(top + (bottom - top) * wy));
            };
            scaled->setPixel(
                x, y,
                video::SColor(blend(c00.getAlpha(), c10.getAlpha(), c01.getAlpha(), c11.getAlpha()),
                              blend(c00.getRed(), c10.getRed(), c01.getRed(), c11.getRed()),
                              blend(c00.getGreen(), c10.getGreen(), c01.getGreen(), c11.getGreen()),
                              blend(c00.getBlue(), c10.getBlue(), c01.getBlue(), c11.getBlue())));
        }
    }
    return scaled;
}

core::position2d<s32> centredCrop(core::dimension2d<u32> picture, s32 width, s32 height)
{
    return core::position2d<s32>(-std::abs((width - static_cast<s32>(picture.Width)) / 2),
                                 -std::abs((height - static_cast<s32>(picture.Height)) / 2));
}

bool loadPlayBackground(video::IVideoDriver* driver, s32 width, s32 height,
                        BackgroundImage& background)
{
    video::ITexture* texture = driver->findTexture(kBackgroundName);
    core::dimension2d<u32> size = texture ? texture->getOriginalSize() : core::dimension2d<u32>();
    if (!texture) {
        video::IImage* image = driver->createImageFromFile("data/bg.png");
        if (!image)
            return false;
        video::IImage* scaled = scaleToCover(driver, image, width, height);
        image->drop();
        if (!scaled)
            return false;
        texture = driver->addTexture(kBackgroundName, scaled);
        size = scaled->getDimension();
        scaled->drop();
        if (!texture)
            return false;
    }
    const core::position2d<s32> at = centredCrop(size, width, height);
    background = BackgroundImage{texture, at.X, at.Y};
    return true;
}

} // namespace fbz
