/*
 * Supplies the pixel arithmetic and the noise that pictures are painted with. Packed ARGB pixels
 * are opened into float channels, blended there and closed again by pack, which clamps and rounds,
 * so sums above 1 saturate instead of spilling into the next channel. The noise depends on its
 * arguments alone, so equal seeds give equal pictures.
 */
#include "tools/fbzart/picture.h"

#include <algorithm>
#include <cmath>

namespace fbz::art
{

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

float smoothstep(float edge0, float edge1, float x)
{
    // The edges may be given in falling order, which turns the ramp round: smoothstep(1.0, 0.8,
    // 0.9) has t = 0.5 and gives 0.5, and inputs below 0.8 give 1. They must differ, or this
    // divides by zero.
    const float t = clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

Rgba unpack(std::uint32_t argb)
{
    return Rgba{((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f,
                (argb & 0xff) / 255.0f, ((argb >> 24) & 0xff) / 255.0f};
}

std::uint32_t pack(Rgba c)
{
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255));
    };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

Rgba mix(Rgba a, Rgba b, float t)
{
    return Rgba{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                a.a + (b.a - a.a) * t};
}

void blendOver(Picture& picture, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return;
    const Rgba d = unpack(picture.at(x, y));
    const float a = c.a + d.a * (1.0f - c.a);
    // Nothing visible is left, and the division below would be 0 / 0.
    if (a <= 0.0f) {
        picture.at(x, y) = 0;
        return;
    }
    // Channels are stored without alpha multiplied in, so the weighted sum is divided by the
    // resulting alpha.
    picture.at(x, y) =
        pack(Rgba{(c.r * c.a + d.r * d.a * (1 - c.a)) / a, (c.g * c.a + d.g * d.a * (1 - c.a)) / a,
                  (c.b * c.a + d.b * d.a * (1 - c.a)) / a, a});
}

void blendAdd(Picture& picture, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
        return;
    const Rgba d = unpack(picture.at(x, y));
    picture.at(x, y) = pack(Rgba{d.r + c.r * c.a, d.g + c.g * c.a, d.b + c.b * c.a, d.a});
}

namespace
{

float hashCell(int x, int y, std::uint32_t seed)
{
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}

int wrap(int v, int period)
{
    // % keeps the sign of v: -1 with period 4 gives -1, and the second step makes it 3.
    return ((v % period) + period) % period;
}

} // namespace

float valueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0;
    const float fy = y - y0;
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    auto cell = [&](int cx, int cy) {
        return hashCell(wrap(cx, periodX), wrap(cy, periodY), seed);
    };
    const float top = cell(x0, y0) + (cell(x0 + 1, y0) - cell(x0, y0)) * sx;
    const float bottom = cell(x0, y0 + 1) + (cell(x0 + 1, y0 + 1) - cell(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

float fractalNoise(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed)
{
    float sum = 0.0f;
    float amplitude = 0.5f;
    float total = 0.0f;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, periodX, periodY, seed + i) * amplitude;
        total += amplitude;
        // Coordinates and periods double together, so each octave repeats over the same span as
        // the first.
        x *= 2;
        y *= 2;
        periodX *= 2;
        periodY *= 2;
        amplitude *= 0.5f;
    }
    // Three octaves weigh 0.875 in total; at least one is needed.
    return sum / total;
}

} // namespace fbz::art
