/*
 * Paints the highway textures, the hit glow and the two backgrounds pixel by pixel from formulas
 * and seeded noise, with no image input. Surfaces that the highway turns are drawn in plain
 * coordinates and pass through rolledHalf as the last step. The neck is built in layers with
 * blendOver, where later layers cover earlier ones, while the backgrounds start from darkStage and
 * gain light through blendAdd, where the order matters little.
 */
#include "tools/fbzart/texture_art.h"

#include <cmath>

namespace fbz::art
{

namespace
{

constexpr float kPi = 3.14159265f;

// Fret wire across the board at row centre y (pixels), 5 pixels of nickel.
void drawFretWire(Picture& p, float centre)
{
    for (int y = static_cast<int>(centre) - 4; y <= static_cast<int>(centre) + 4; ++y) {
        const float d = (y - centre) / 1.6f;
        // The loop runs wider than the wire and this trims it: an offset of 2 rows gives d = 1.25
        // and stays, 3 rows give 1.875 and drop out.
        if (std::fabs(d) > 1.3f)
            continue;
        // The cosine rounds the wire, and the -0.25 * d term lights it from above: one row over
        // the centre gets about 1.03, one row under it about 0.72.
        const float shade = 0.55f + 0.45f * std::cos(d * kPi / 2.6f) - 0.25f * d;
        const float alpha = smoothstep(1.3f, 0.9f, std::fabs(d));
        // Six columns on each side are left to the binding. Rows wrap round, so a wire centred on
        // row 0 of a 256-row picture covers rows 254, 255, 0, 1 and 2 and stays whole where the
        // picture repeats.
        for (int x = 6; x < p.width - 6; ++x)
            blendOver(p, x, (y + p.height) % p.height,
                      Rgba{0.78f * shade, 0.80f * shade, 0.84f * shade, alpha});
    }
}

void drawInlay(Picture& p, float cx, float cy, float radius)
{
    for (int y = static_cast<int>(cy - radius - 2); y <= static_cast<int>(cy + radius + 2); ++y) {
        for (int x = static_cast<int>(cx - radius - 2); x <= static_cast<int>(cx + radius + 2);
             ++x) {
            // Half as tall: the board shows the picture twice as long as wide.
            const float d = std::hypot(x - cx, 2.0f * (y - cy)) / radius;
            // Opaque inside, gone at 1.05 of the radius. The loops reach 2 pixels further than the
            // radius so that this soft rim isn't cut off.
            const float alpha = smoothstep(1.05f, 0.9f, d);
            const float sheen = 0.5f + 0.5f * std::sin((x - cx) * 0.35f + (y - cy) * 0.22f);
            blendOver(p, x, y,
                      Rgba{0.80f + 0.15f * sheen, 0.82f + 0.1f * sheen, 0.86f + 0.12f * sheen,
                           alpha * 0.9f});
        }
    }
}

// The highway turns its textures with the engine's turn about the centre, which also moves
// them by half an image across (and along): the pictures are laid out for that.
Picture rolledHalf(const Picture& p, bool across, bool along)
{
    Picture rolled(p.width, p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // At width 256, column 0 is read from column 128 and column 128 from column 0. A
            // separate target is needed because both halves are still being read.
            const int sx = across ? (x + p.width / 2) % p.width : x;
            const int sy = along ? (y + p.height / 2) % p.height : y;
            rolled.at(x, y) = p.pixels[static_cast<std::size_t>(sy) * p.width + sx];
        }
    }
    return rolled;
}

} // namespace

// Layers go down from wood to binding, inlay, fret wires and strings, so the strings pass over the
// wires. The roll comes last; it moves the binding from the outer columns to the middle ones, 122
// to 133.
Picture makeNeck()
{
    const int size = 256;
    Picture p(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Grain runs along the highway: stretched noise, with darker pores.
            const float grain = fractalNoise(x / 6.0f, y / 64.0f, size / 6 + 1, 4, 4, 11);
            // Noise cells 2 pixels wide and 24 tall make fine lines along the board.
            const float streak = fractalNoise(x / 2.0f, y / 24.0f, size / 2, 11, 3, 23);
            const float pore = valueNoise(x / 1.5f, y / 3.0f, 171, 86, 37) > 0.93f ? 0.6f : 1.0f;
            // The streak is centred on zero before use, so it lightens as much as it darkens, by
            // at most 0.125.
            const float tone = (0.55f + 0.5f * grain + 0.25f * (streak - 0.5f)) * pore;
            Rgba wood{0.20f * tone, 0.115f * tone, 0.075f * tone, 1.0f};
            // Darker towards the edges, as if lit from above the middle.
            const float across = (x - size / 2.0f) / (size / 2.0f);
            // The factor is 1 at column 128 and falls to 0.65 at column 0.
            const float vignette = 1.0f - 0.35f * across * across;
            wood.r *= vignette;
            wood.g *= vignette;
            wood.b *= vignette;
            p.at(x, y) = pack(wood);
        }
    }
    // Cream binding on both edges.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Shade climbs from 0.75 in the outermost column to 1.0 in the sixth, mirrored on the
            // right side.
            const float shade = 0.75f + 0.05f * x;
            const Rgba binding{0.86f * shade, 0.80f * shade, 0.66f * shade, 1.0f};
            blendOver(p, x, y, binding);
            blendOver(p, size - 1 - x, y, binding);
        }
    }
    // Row 64 is midway between the two wires at rows 0 and 128.
    drawInlay(p, size / 2.0f, size * 0.25f, 11.0f);
    drawFretWire(p, 0.0f);
    drawFretWire(p, size / 2.0f);
    // Five strings along the lanes, thicker for the low ones.
    for (int lane = 0; lane < 5; ++lane) {
        // The centres fall on columns 32, 80, 128, 176 and 224. These places are before the roll.
        const float centre = (lane * 15.0f + 10.0f) / 80.0f * size;
        const float halfWidth = 1.6f - lane * 0.15f;
        for (int y = 0; y < size; ++y) {
            for (int x = static_cast<int>(centre - 4); x <= static_cast<int>(centre + 4); ++x) {
                const float d = (x + 0.5f - centre) / halfWidth;
                // The thickest string reaches 1.6 * 1.6 = 2.56 pixels from its centre, well inside
                // the 4 pixels the loop covers.
                if (std::fabs(d) > 1.6f)
                    continue;
                // The two low strings get a ripple along their length, between 0.7 and 1.0, like
                // wound wire.
                const float wound = lane < 2 ? 0.85f + 0.15f * std::sin(y * 1.7f) : 1.0f;
                const float shade = (0.65f + 0.35f * std::cos(d * kPi / 3.2f)) * wound;
                blendOver(p, x, y,
                          Rgba{0.85f * shade, 0.83f * shade, 0.78f * shade,
                               smoothstep(1.6f, 1.0f, std::fabs(d)) * 0.85f});
            }
        }
    }
    return rolledHalf(p, true, false);
}

namespace
{

Picture tailBand(bool lit)
{
    const int width = 32;
    const int height = 64;
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampling at pixel centres keeps the band symmetric: columns 0 and 31 both give
            // 0.96875.
            const float across = std::fabs((x + 0.5f) / width * 2.0f - 1.0f);
            const float core = smoothstep(0.55f, 0.0f, across);
            const float halo = smoothstep(1.0f, 0.3f, across);
            const float white = lit ? 0.6f + 0.4f * core : 0.45f + 0.55f * core;
            p.at(x, y) = pack(Rgba{white, white, white,
                                   lit ? 0.35f * halo + 0.65f * core : 0.25f * halo + 0.6f * core});
        }
    }
    return p;
}

} // namespace

Picture makeTail(bool lit)
{
    // The rows are identical, so only the roll across has an effect worth making.
    return rolledHalf(tailBand(lit), true, false);
}

Picture makeTailEnd(bool lit)
{
    // Must match the width of tailBand, since x indexes both pictures.
    const int width = 32;
    const int height = 32;
    Picture p = tailBand(lit);
    Picture end(width, height);
    for (int y = 0; y < height; ++y) {
        // The tip rounds off towards the last row.
        const float along = (y + 0.5f) / height;
        // A quarter ellipse: nearly full width at row 0, where the end joins the body, and about
        // 0.18 at row 31.
        const float halfWidth = std::sqrt(std::max(0.0f, 1.0f - along * along));
        for (int x = 0; x < width; ++x) {
            const float across = std::fabs((x + 0.5f) / width * 2.0f - 1.0f);
            Rgba c = unpack(p.at(x, 0));
            const float inside = halfWidth > 0 ? smoothstep(1.0f, 0.8f, across / halfWidth) : 0;
            // Besides the rounding, the tip fades to about half its alpha at the last row.
            c.a *= inside * (1.0f - 0.5f * along);
            end.at(x, y) = pack(c);
        }
    }
    // Here the rows differ, so the picture is rolled along as well.
    return rolledHalf(end, true, true);
}

Picture makeHitGlow()
{
    const int frame = 64;
    const int frames = 16;
    Picture p(frame * frames, frame, 0xff000000);
    for (int f = 0; f < frames; ++f) {
        // Phase runs from 0 to 15/16. The sines below complete whole turns over phase 0 to 1 and
        // the noise repeats after 8 cells, so frame 0 follows the last frame smoothly.
        const float phase = static_cast<float>(f) / frames;
        const float pulse = 0.85f + 0.15f * std::sin(phase * 2 * kPi);
        for (int y = 0; y < frame; ++y) {
            for (int x = 0; x < frame; ++x) {
                const float dx = (x + 0.5f) / frame * 2 - 1;
                const float dy = (y + 0.5f) / frame * 2 - 1;
                const float r = std::hypot(dx, dy);
                const float angle = std::atan2(dy, dx);
                // Flame tongues turning slowly, flickering from frame to frame.
                const float rays =
                    0.5f + 0.5f * std::sin(angle * 7 + phase * 2 * kPi) *
                               (0.6f + 0.4f * valueNoise(angle * 3 + 10, phase * 8, 64, 8, 5));
                // The tongues reach between 0.55 and 0.95 of the half frame, depending on rays.
                // The seven-fold pattern turns by a seventh of a circle over the strip, which
                // brings it back onto itself.
                const float flame = std::max(0.0f, 1.0f - r / (0.55f + 0.4f * rays)) * pulse;
                const float core = std::exp(-r * r * 18.0f);
                const float halo = std::exp(-r * r * 3.5f) * 0.55f;
                const float heat = clamp01(core + flame * flame * 0.9f + halo * 0.5f);
                // Red rises first, then green with the square and blue with the cube of heat. Heat
                // 0.5 without core gives 0.65, 0.26 and 0.03, an orange, while the centre
                // saturates to white.
                Rgba c{clamp01(heat * 1.3f), clamp01(heat * heat * 1.05f + core * 0.2f),
                       clamp01(core * 0.85f + heat * heat * heat * 0.25f), 1.0f};
                // The light is black from r = 1 outwards, so a frame doesn't bleed into its
                // neighbours in the strip.
                const float edge = smoothstep(1.0f, 0.8f, r);
                c.r *= edge;
                c.g *= edge;
                c.b *= edge;
                p.at(f * frame + x, y) = pack(c);
            }
        }
    }
    return p;
}

namespace
{

// A cone of light from (sx, 0) pointing at angle (radians from straight down).
void addBeam(Picture& p, float sx, float angle, float spread, Rgba colour)
{
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const float dx = x - sx;
            // The 20 extra rows put the apex above the picture, so the beam already has some width
            // at row 0 and dy is never 0.
            const float dy = static_cast<float>(y) + 20.0f;
            // A positive angle leans the beam to the right.
            const float a = std::atan2(dx, dy) - angle;
            // Light falls off softly across the beam, to about 37 % at one spread from the axis.
            const float inside = std::exp(-(a * a) / (spread * spread));
            const float fade = std::exp(-dy / (p.height * 0.9f));
            Rgba c = colour;
            c.a = colour.a * inside * fade;
            blendAdd(p, x, y, c);
        }
    }
}

void addBokeh(Picture& p, std::uint32_t seed, int count, float minY)
{
    for (int i = 0; i < count; ++i) {
        // Centres range from 0.3 widths left of the picture to 0.3 right of it, so some discs are
        // cut by the edge; blendAdd drops the pixels outside. The index i picks the noise position
        // and the seed offsets keep place, size and hue independent.
        const float cx =
            valueNoise(i * 3.1f, 0.5f, 1000, 2, seed) * p.width * 1.6f - p.width * 0.3f;
        const float cy = minY + valueNoise(i * 2.3f, 7.5f, 1000, 20, seed + 1) * (p.height - minY);
        const float radius = 4.0f + 14.0f * valueNoise(i * 1.7f, 3.3f, 1000, 20, seed + 2);
        const float hue = valueNoise(i * 5.9f, 1.1f, 1000, 4, seed + 3);
        const Rgba colour{0.9f, 0.45f + 0.4f * hue, 0.2f + 0.7f * (1 - hue), 0.18f};
        for (int y = static_cast<int>(cy - radius - 1); y <= cy + radius + 1; ++y) {
            for (int x = static_cast<int>(cx - radius - 1); x <= cx + radius + 1; ++x) {
                const float d = std::hypot(x - cx, y - cy) / radius;
                Rgba c = colour;
                // The disc is brighter towards its rim, as out-of-focus lights are, before the
                // edge fades out.
                c.a *= smoothstep(1.0f, 0.85f, d) * (0.6f + 0.4f * d);
                blendAdd(p, x, y, c);
            }
        }
    }
}

Picture darkStage(int width, int height, std::uint32_t seed)
{
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float t = static_cast<float>(y) / height;
            // A picture of 1024 by 768 spans about 11 by 13 cells, far below the period of 64, so
            // the haze doesn't repeat in it.
            const float haze = fractalNoise(x / 90.0f, y / 60.0f, 64, 64, 4, seed);
            const Rgba top{0.07f, 0.03f, 0.12f, 1};
            const Rgba bottom{0.01f, 0.005f, 0.02f, 1};
            Rgba c = mix(top, bottom, t);
            c.r += 0.04f * haze;
            c.g += 0.02f * haze;
            c.b += 0.06f * haze;
            p.at(x, y) = pack(c);
        }
    }
    return p;
}

} // namespace

Picture makeStageBackground()
{
    Picture p = darkStage(1024, 768, 101);
    // The outer two beams lean outwards and the inner two towards each other.
    addBeam(p, 180, -0.35f, 0.10f, Rgba{0.9f, 0.3f, 0.1f, 0.35f});
    addBeam(p, 380, 0.15f, 0.08f, Rgba{0.3f, 0.2f, 0.9f, 0.30f});
    addBeam(p, 650, -0.12f, 0.08f, Rgba{0.8f, 0.2f, 0.6f, 0.30f});
    addBeam(p, 860, 0.35f, 0.10f, Rgba{1.0f, 0.6f, 0.15f, 0.35f});
    addBokeh(p, 7, 40, 500);
    return p;
}

Picture makeMenuBackground()
{
    Picture p = darkStage(1024, 768, 202);
    addBeam(p, 512, 0.0f, 0.22f, Rgba{1.0f, 0.45f, 0.12f, 0.45f});
    addBeam(p, 120, -0.5f, 0.09f, Rgba{0.5f, 0.2f, 1.0f, 0.3f});
    addBeam(p, 900, 0.5f, 0.09f, Rgba{0.5f, 0.2f, 1.0f, 0.3f});
    // A glowing highway running into the distance.
    const float horizon = 330.0f;
    // Depth goes from 0 at the horizon to nearly 1 at the bottom row, widening the highway from 20
    // to almost 380 pixels each side of column 512 and brightening its lines.
    for (int y = static_cast<int>(horizon); y < p.height; ++y) {
        const float depth = (y - horizon) / (p.height - horizon);
        const float halfWidth = 20 + depth * 360;
        for (int lane = -2; lane <= 3; ++lane) {
            // Six lines at -1, -0.6, -0.2, 0.2, 0.6 and 1 times halfWidth enclose five lanes.
            const float x = 512 + (lane - 0.5f) * halfWidth / 2.5f;
            for (int dx = -3; dx <= 3; ++dx) {
                const float alpha = (1 - std::fabs(static_cast<float>(dx)) / 3.5f) * depth * 0.45f;
                blendAdd(p, static_cast<int>(x) + dx, y, Rgba{1.0f, 0.6f, 0.25f, alpha});
            }
        }
    }
    addBokeh(p, 9, 50, 300);
    return p;
}

} // namespace fbz::art
