/*
 * Produces the play screen's background texture together with the offset to draw it at.
 * loadPlayBackground first asks the driver for a texture already registered, and on a miss reads
 * the picture, has scaleToCover resample it in software and registers the result. scaleToCover
 * builds one table of source positions per axis, then blends four source pixels into each target
 * pixel. Covering the screen can leave an excess on one axis, which centredCrop splits between
 * both edges by a negative offset.
 */
#include "gameplay/play_background.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace fbz
{

using namespace irr;

namespace
{

const char* const kBackgroundName = "game_background";

// Bilinear weights in 1/kWeightOne parts, so that a pixel is blended in integers.
constexpr u32 kWeightBits = 8;
constexpr u32 kWeightOne = 1u << kWeightBits;

// Where a target column or row reads the source: the two neighbours and the weight of the
// second.
struct Sample {
    u32 first;
    u32 second;
    u32 weight;
};

// Clamping to the last source pixel keeps both neighbours in range at the far edge. From 2 pixels
// to 4 the step is 0.5: the positions are 0, 0.5, 1 and 1 (1.5 clamped), so the second entry is
// {0, 1, 128}.
std::vector<Sample> samples(u32 sourceSize, u32 targetSize)
{
    std::vector<Sample> table(targetSize);
    const double step = static_cast<double>(sourceSize) / targetSize;
    for (u32 i = 0; i < targetSize; ++i) {
        const double at = std::min(i * step, sourceSize - 1.0);
        const u32 first = static_cast<u32>(at);
        table[i] = {first, std::min(first + 1, sourceSize - 1),
                    static_cast<u32>(std::lround((at - first) * kWeightOne))};
    }
    return table;
}

u32 blendChannel(u32 a, u32 b, u32 c, u32 d, u32 shift, u32 wx, u32 wy)
{
    const u32 top = ((a >> shift) & 0xff) * (kWeightOne - wx) + ((b >> shift) & 0xff) * wx;
    const u32 bottom = ((c >> shift) & 0xff) * (kWeightOne - wx) + ((d >> shift) & 0xff) * wx;
    // Half of the final divisor, so the shift rounds to nearest. A channel peaks at 255 * 256 *
    // 256 + 32768, which fits in 32 bits and shifts down to 255, so nothing spills into the next
    // channel.
    constexpr u32 kHalf = 1u << (2 * kWeightBits - 1);
    return ((top * (kWeightOne - wy) + bottom * wy + kHalf) >> (2 * kWeightBits)) << shift;
}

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
    // The wider proportion decides which side is matched exactly. A 1000x500 picture on an 800x600
    // screen (1.33 against 2) takes the height 600 and becomes 1200 wide.
    if (static_cast<double>(width) / height >= sw / sh)
        target = core::dimension2d<u32>(width, static_cast<u32>(sh * width / sw));
    else
        target = core::dimension2d<u32>(static_cast<u32>(sw * height / sh), height);
    if (target.Width == 0 || target.Height == 0)
        return nullptr;
    // Blended on 32-bit pixels, whatever the file's format; a picture of the screen's size is
    // used as it is.
    video::IImage* pixels = driver->createImage(video::ECF_A8R8G8B8, source);
    // Source and destination sizes are equal, so this converts the pixel format without scaling.
    image->copyToScaling(pixels->lock(), source.Width, source.Height, video::ECF_A8R8G8B8,
                         pixels->getPitch());
    pixels->unlock();
    if (target == source)
        return pixels;
    video::IImage* scaled = driver->createImage(video::ECF_A8R8G8B8, target);
    const auto* from = static_cast<const u32*>(pixels->lock());
    auto* to = static_cast<u32*>(scaled->lock());
    // The pitch is in bytes and may exceed the row's pixels, so rows are stepped by it and not by
    // the width.
    const u32 fromPitch = pixels->getPitch() / sizeof(u32);
    const u32 toPitch = scaled->getPitch() / sizeof(u32);
    const std::vector<Sample> columns = samples(source.Width, target.Width);
    const std::vector<Sample> rows = samples(source.Height, target.Height);
    for (u32 y = 0; y < target.Height; ++y) {
        const u32* upper = from + rows[y].first * fromPitch;
        const u32* lower = from + rows[y].second * fromPitch;
        const u32 wy = rows[y].weight;
        for (u32 x = 0; x < target.Width; ++x) {
            const Sample& column = columns[x];
            const u32 a = upper[column.first], b = upper[column.second];
            const u32 c = lower[column.first], d = lower[column.second];
            u32 blended = 0;
            for (u32 shift : {0u, 8u, 16u, 24u})
                blended |= blendChannel(a, b, c, d, shift, column.weight, wy);
            to[y * toPitch + x] = blended;
        }
    }
    scaled->unlock();
    pixels->unlock();
    pixels->drop();
    return scaled;
}

core::position2d<s32> centredCrop(core::dimension2d<u32> picture, s32 width, s32 height)
{
    // The casts keep the subtraction signed. For a picture 1200 wide on 800, (800 - 1200) / 2
    // gives x = -200.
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
        // Dropped before the result is checked, so a failed scaling releases it too.
        image->drop();
        if (!scaled)
            return false;
        // The driver keeps the texture, so later calls find it at the size made here and recompute
        // just the offset.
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
