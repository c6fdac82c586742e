/*
 * Paints the icon from formulas, back to front: a shaded background cut to a rounded square, the
 * highway over it, then the gems. Highway and gems take their width from the same function, so
 * each gem sits in the middle of its lane.
 */
#include "tools/fbzart/icon_art.h"

#include <algorithm>
#include <cmath>

namespace fbz::art
{
namespace
{

constexpr int kSize = 256;
constexpr float kCorner = 44.0f;  // radius of the square's corners, pixels
constexpr float kFarHalf = 30.0f; // half the highway's width at its far end
constexpr float kNearHalf = 112.0f;
constexpr float kTop = 34.0f; // rows where the highway starts and ends
constexpr float kBottom = 226.0f;
constexpr float kGemRow = 190.0f;
constexpr float kGemRadius = 17.0f;
const Rgba kGemColours[] = {{0.15f, 0.8f, 0.25f, 1},
                            {0.9f, 0.15f, 0.15f, 1},
                            {0.95f, 0.85f, 0.15f, 1},
                            {0.2f, 0.4f, 0.95f, 1},
                            {0.95f, 0.55f, 0.1f, 1}};

// Inside of the rounded square, with a soft edge: 1 inside, 0 outside.
float squareCoverage(float x, float y)
{
    // half is 126, so the distance counts only beyond 82 pixels from the centre on each axis;
    // measuring that rest against the radius rounds the corners.
    const float half = kSize / 2.0f - 2.0f;
    const float dx = std::max(std::fabs(x - kSize / 2.0f) - (half - kCorner), 0.0f);
    const float dy = std::max(std::fabs(y - kSize / 2.0f) - (half - kCorner), 0.0f);
    return smoothstep(kCorner + 1.0f, kCorner - 1.0f, std::hypot(dx, dy));
}

float highwayHalfWidth(float y)
{
    // Linear in the row: 34 gives 30, 130 gives 71 and 226 gives 112.
    const float t = (y - kTop) / (kBottom - kTop);
    return kFarHalf + (kNearHalf - kFarHalf) * t;
}

void drawGem(Picture& icon, float cx, float cy, Rgba colour)
{
    for (int y = static_cast<int>(cy - kGemRadius - 2); y <= cy + kGemRadius + 2; ++y) {
        for (int x = static_cast<int>(cx - kGemRadius - 2); x <= cx + kGemRadius + 2; ++x) {
            // Stretching the vertical distance by 1.6 flattens the disc to about 17 by 10.6
            // pixels, measured from its centre.
            const float d = std::hypot(x - cx, 1.6f * (y - cy)) / kGemRadius;
            const float alpha = smoothstep(1.05f, 0.9f, d);
            // The light peaks at 1.15, 5 pixels left of and 4 above the centre, and falls to 0.65
            // one radius away.
            const float light =
                0.65f + 0.5f * clamp01(1.0f - std::hypot(x - cx + 5, y - cy + 4) / kGemRadius);
            blendOver(icon, x, y,
                      Rgba{clamp01(colour.r * light), clamp01(colour.g * light),
                           clamp01(colour.b * light), alpha});
        }
    }
}

} // namespace

Picture makeIcon()
{
    Picture icon(kSize, kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const float t = static_cast<float>(y) / kSize;
            Rgba background = mix(Rgba{0.16f, 0.06f, 0.22f, 1}, Rgba{0.04f, 0.03f, 0.08f, 1}, t);
            background.a = squareCoverage(x + 0.5f, y + 0.5f);
            blendOver(icon, x, y, background);
            if (y < kTop || y > kBottom || background.a <= 0.0f)
                continue;
            const float half = highwayHalfWidth(static_cast<float>(y));
            const float across = (x - kSize / 2.0f) / half;
            if (std::fabs(across) > 1.0f)
                continue;
            const float edge = smoothstep(1.0f, 0.94f, std::fabs(across));
            // The product runs from 0 to 5 across the highway, so its fraction starts again at
            // each lane; the first 4% of a lane is the line.
            const bool lane = std::fmod((across + 1.0f) * 2.5f, 1.0f) < 0.04f;
            const float depth = (y - kTop) / (kBottom - kTop);
            Rgba wood{0.22f + 0.1f * depth, 0.13f + 0.05f * depth, 0.07f, edge};
            if (lane)
                wood = mix(wood, Rgba{0.8f, 0.8f, 0.85f, edge}, 0.5f);
            blendOver(icon, x, y, wood);
        }
    }
    const float half = highwayHalfWidth(kGemRow);
    // half is about 96.6 here, so the centres run from x 50.7 through 128 for the third gem to
    // 205.3.
    for (int fret = 0; fret < 5; ++fret)
        drawGem(icon, kSize / 2.0f - half + half * (0.2f + 0.4f * fret), kGemRow,
                kGemColours[fret]);
    return icon;
}

} // namespace fbz::art
