#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fbz::art
{

// An ARGB picture in memory, row by row from the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    Picture(int w, int h, std::uint32_t fill = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, fill)
    {
    }
    std::uint32_t& at(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Colour with float channels 0..1, for mixing.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba unpack(std::uint32_t argb);
std::uint32_t pack(Rgba c);
Rgba mix(Rgba a, Rgba b, float t);
// Draws c over the pixel with its alpha.
void blendOver(Picture& picture, int x, int y, Rgba c);
// Adds c (times its alpha) to the pixel, for light.
void blendAdd(Picture& picture, int x, int y, Rgba c);

float clamp01(float v);
float smoothstep(float edge0, float edge1, float x);
// Smooth value noise in 0..1, repeating every period cells in x and y.
float valueNoise(float x, float y, int periodX, int periodY, std::uint32_t seed);
// Sum of octaves of valueNoise, 0..1.
float fractalNoise(float x, float y, int periodX, int periodY, int octaves, std::uint32_t seed);

} // namespace fbz::art
