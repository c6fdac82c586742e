/*
 * Fits rectangles, list colours and strings to what the current skin and font can show. Each
 * function falls back to its plain input or the skin's own text colour when there is nothing to
 * correct, so callers can pass everything through.
 */
#include "menus/readable_text.h"

#include <algorithm>

namespace fbz
{
namespace
{

// Brightness 0 to 255 above which a colour counts as light.
constexpr irr::f32 kLightLuminance = 128.0f;
constexpr wchar_t kMissingGlyph = L'?';

bool isLight(const irr::video::SColor& color)
{
    return color.getLuminance() > kLightLuminance;
}

} // namespace

irr::core::recti tallEnoughForFont(irr::gui::IGUIEnvironment* environment,
                                   const irr::core::recti& rect)
{
    irr::gui::IGUISkin* skin = environment->getSkin();
    irr::gui::IGUIFont* font = skin != nullptr ? skin->getFont() : nullptr;
    if (font == nullptr)
        return rect;
    // "Ag" has both a tall letter and one that hangs below the line. With a line height of 22, a
    // rectangle from 48 to 63 grows to 70, while one that is already taller keeps its bottom edge.
    const irr::s32 lineHeight = static_cast<irr::s32>(font->getDimension(L"Ag").Height);
    irr::core::recti fitted = rect;
    fitted.LowerRightCorner.Y =
        std::max(rect.LowerRightCorner.Y, rect.UpperLeftCorner.Y + lineHeight);
    return fitted;
}

irr::video::SColor listTextColor(const irr::gui::IGUISkin& skin)
{
    const irr::video::SColor text = skin.getColor(irr::gui::EGDC_BUTTON_TEXT);
    if (isLight(text) && isLight(skin.getColor(irr::gui::EGDC_3D_HIGH_LIGHT)))
        return skin.getColor(irr::gui::EGDC_3D_DARK_SHADOW);
    return text;
}

std::wstring drawableText(irr::gui::IGUIFont* font, const std::wstring& text)
{
    if (font == nullptr || font->getType() != irr::gui::EGFT_BITMAP)
        return text;
    auto* bitmap = static_cast<irr::gui::IGUIFontBitmap*>(font);
    // The engine draws a character it lacks with the space's glyph.
    const wchar_t space = L' ';
    // This glyph number therefore marks a missing character. The space itself has it too, which is
    // why the loop leaves spaces alone.
    const irr::u32 blank = bitmap->getSpriteNoFromChar(&space);
    std::wstring drawable = text;
    for (wchar_t& c : drawable) {
        if (c != space && bitmap->getSpriteNoFromChar(&c) == blank)
            c = kMissingGlyph;
    }
    return drawable;
}

} // namespace fbz
