/*
 * Turns a TrueType file into one glyph page and an XML description of it. FreeType first renders
 * each glyph into its own coverage grid, one line height tall. The grids are then given places in
 * rows, which settles the page height, and a last pass paints the pixels and writes each
 * character's rectangle and spacing.
 */
#include "tools/fbzart/font_art.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <vector>

namespace fbz::art
{

namespace
{

struct Glyph {
    char32_t code;
    int width = 0; // cell width, outline included
    int bearing = 0;
    int advance = 0;
    std::vector<float> coverage; // width x line height
    int x = 0, y = 0;            // place on the page
};

std::string xmlText(char32_t code)
{
    switch (code) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '\'':
        return "&apos;";
    default:
        return std::string(1, static_cast<char>(code)); // widened byte by byte below
    }
}

// Writes one 16-bit unit per character, low byte first: U+00E9 becomes E9 00. This holds up to
// 0xFFFF; the font's codes end at 0xFF.
void appendUtf16(std::string& out, const std::u32string& text)
{
    for (char32_t c : text) {
        out.push_back(static_cast<char>(c & 0xff));
        out.push_back(static_cast<char>((c >> 8) & 0xff));
    }
}

std::u32string widen(const std::string& text)
{
    std::u32string wide;
    // Unsigned, so that bytes from 0x80 up are not sign-extended into huge code points.
    for (unsigned char c : text)
        wide.push_back(c);
    return wide;
}

} // namespace

// On failure error is set and the page stays 1 by 1. On success error is not touched, so the
// caller must pass it in empty.
BitmapFont makeBitmapFont(const char* ttfPath, int pixelSize, int outline,
                          const std::string& pageFile, std::string& error)
{
    BitmapFont font;
    FT_Library library;
    if (FT_Init_FreeType(&library)) {
        error = "cannot start FreeType";
        return font;
    }
    FT_Face face;
    if (FT_New_Face(library, ttfPath, 0, &face)) {
        error = std::string("cannot open ") + ttfPath;
        FT_Done_FreeType(library);
        return font;
    }
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    // FreeType gives these in 1/64 pixel, hence the shift, and the descender is negative below the
    // baseline. With 18 above, 5 below and an outline of 2, a line is 18 + 5 + 4 = 27 pixels.
    const int ascender = static_cast<int>(face->size->metrics.ascender >> 6);
    const int descender = static_cast<int>(-(face->size->metrics.descender >> 6));
    const int lineHeight = ascender + descender + 2 * outline;

    std::vector<Glyph> glyphs;
    std::vector<char32_t> codes;
    for (char32_t c = 0x20; c < 0x7f; ++c)
        codes.push_back(c);
    for (char32_t c = 0xa1; c <= 0xff; ++c)
        codes.push_back(c);
    for (char32_t code : codes) {
        if (FT_Load_Char(face, code, FT_LOAD_RENDER))
            continue;
        // The next load reuses this slot, so the pixels are copied into the glyph before the loop
        // goes on.
        const FT_GlyphSlot slot = face->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        Glyph g;
        g.code = code;
        g.advance = static_cast<int>(slot->advance.x >> 6);
        g.bearing = slot->bitmap_left - outline;
        // A blank glyph such as the space has no bitmap; its cell is as wide as its advance.
        g.width = bitmap.width > 0 ? static_cast<int>(bitmap.width) + 2 * outline : g.advance;
        if (g.width <= 0)
            g.width = 1;
        g.coverage.assign(static_cast<std::size_t>(g.width) * lineHeight, 0.0f);
        // bitmap_top counts up from the baseline: ascender 18, outline 2 and bitmap_top 14 put the
        // first row at 6.
        const int top = ascender + outline - slot->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = static_cast<int>(col) + outline;
                const int y = top + static_cast<int>(row);
                if (y < 0 || y >= lineHeight)
                    continue;
                g.coverage[static_cast<std::size_t>(y) * g.width + x] =
                    bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
            }
        }
        if (bitmap.width == 0)
            g.bearing = 0;
        glyphs.push_back(std::move(g));
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);

    // Shelf packing on a page 512 pixels wide, its height a power of two.
    const int pageWidth = 512;
    int x = 1, y = 1;
    for (Glyph& g : glyphs) {
        // A one-pixel gap keeps cells apart: at x 490 a cell 21 wide just fits (490 + 21 + 1 =
        // 512), one of 22 starts a new row.
        if (x + g.width + 1 > pageWidth) {
            x = 1;
            y += lineHeight + 1;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
    }
    int pageHeight = 1;
    while (pageHeight < y + lineHeight + 1)
        pageHeight *= 2;
    font.page = Picture(pageWidth, pageHeight);

    std::u32string xml = U"<?xml version=\"1.0\"?>\n<font type=\"bitmap\">\n<Texture index=\"0\" "
                         U"filename=\"" +
                         widen(pageFile) + U"\" hasAlpha=\"true\" />\n";
    for (const Glyph& g : glyphs) {
        for (int gy = 0; gy < lineHeight; ++gy) {
            for (int gx = 0; gx < g.width; ++gx) {
                const float fill = g.coverage[static_cast<std::size_t>(gy) * g.width + gx];
                float ring = 0.0f;
                for (int dy = -outline; dy <= outline; ++dy) {
                    for (int dx = -outline; dx <= outline; ++dx) {
                        const int sx = gx + dx, sy = gy + dy;
                        if (sx < 0 || sy < 0 || sx >= g.width || sy >= lineHeight)
                            continue;
                        // The weight falls with distance, which rounds the outline: for outline 2
                        // it is 1 at one pixel, 0.5 at two and 0 at the corner (2, 2).
                        const float reach =
                            std::max(0.0f, outline + 0.5f - static_cast<float>(std::hypot(dx, dy)));
                        ring =
                            std::max(ring, g.coverage[static_cast<std::size_t>(sy) * g.width + sx] *
                                               std::min(1.0f, reach));
                    }
                }
                // With outline 0 the ring is only half the fill, so alpha equals the fill.
                const float alpha = std::max(fill, ring * 0.85f);
                font.page.at(g.x + gx, g.y + gy) = pack(Rgba{fill, fill, fill, alpha});
            }
        }
        const std::string rect = std::to_string(g.x) + ", " + std::to_string(g.y) + ", " +
                                 std::to_string(g.x + g.width) + ", " +
                                 std::to_string(g.y + lineHeight);
        // What the advance still needs after bearing and cell: advance 11, bearing -1 and width 13
        // give -1, so outlines do not spread the text.
        const int overhang = g.advance - (g.bearing + g.width);
        std::u32string character =
            g.code < 0x80 ? widen(xmlText(g.code)) : std::u32string(1, g.code);
        xml += U"<c c=\"" + character + U"\" r=\"" + widen(rect) + U"\" u=\"" +
               widen(std::to_string(g.bearing)) + U"\" o=\"" + widen(std::to_string(overhang)) +
               U"\" i=\"0\" />\n";
    }
    xml += U"</font>\n";
    font.description = "\xff\xfe";
    appendUtf16(font.description, xml);
    return font;
}

} // namespace fbz::art
