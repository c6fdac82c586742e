#pragma once

#include "tools/fbzart/picture.h"

#include <string>

namespace fbz::art
{

// A bitmap font in the engine's XML description: one glyph page and the description that
// places every character on it.
struct BitmapFont {
    Picture page{1, 1};
    std::string description; // UTF-16LE with byte order mark
};

// Renders printable ASCII and Latin-1 from the TrueType file at pixelSize, white glyphs
// with a dark outline of outline pixels (0 for none). Empty page on failure.
BitmapFont makeBitmapFont(const char* ttfPath, int pixelSize, int outline,
                          const std::string& pageFile, std::string& error);

} // namespace fbz::art
