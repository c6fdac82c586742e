#include "gameplay/hud.h"

#include "gameplay/score.h"
#include "gameplay/stage.h"

namespace fbz
{

namespace
{

constexpr irr::s32 kHudMargin = 10;     // pixels from the screen edge
constexpr irr::s32 kHudLineHeight = 27; // pixels between the tops of two lines
// Used when the theme has no font colour.
constexpr irr::u32 kDefaultFontColor = 0x9bffffff;

irr::video::SColor hudColor(const Stage& stage)
{
    return stage.look.theme
               ? stage.look.theme->fontColor.value_or(irr::video::SColor(kDefaultFontColor))
               : irr::video::SColor(kDefaultFontColor);
}

// Draws the lines one under the other from the top; `leftOf` places a line of that width.
template <typename Place>
void drawLines(const Stage& stage, const std::vector<std::wstring>& lines, Place leftOf)
{
    irr::gui::IGUIFont* font = stage.font;
    if (!font)
        return;
    const irr::video::SColor color = hudColor(stage);
    irr::s32 top = 0;
    for (const std::wstring& line : lines) {
        const irr::core::dimension2d<irr::u32> size = font->getDimension(line.c_str());
        const irr::s32 width = static_cast<irr::s32>(size.Width);
        const irr::s32 left = leftOf(width);
        font->draw(line.c_str(),
                   irr::core::rect<irr::s32>(left, top, left + width,
                                             top + static_cast<irr::s32>(size.Height)),
                   color);
        top += kHudLineHeight;
    }
}

} // namespace

void drawHud(const Stage& stage)
{
    const auto lines = hudLines(stage.highway.score, stage.playerName);
    drawLines(stage, std::vector<std::wstring>(lines.begin(), lines.end()), [&](irr::s32 width) {
        return stage.hudLeft ? kHudMargin : stage.screenWidth - width - kHudMargin;
    });
}

void drawBanner(const Stage& stage, const std::vector<std::wstring>& lines)
{
    const irr::s32 viewWidth = stage.hudRect.getWidth();
    drawLines(stage, lines, [&](irr::s32 width) { return (viewWidth - width) / 2; });
}

} // namespace fbz
