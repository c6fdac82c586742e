#pragma once
// Keeping the menus' texts readable with the menus' own font and theme. The dialogs are laid
// out for a small font; the menus' font is taller, and the theme's list background is light
// while its text colour is meant for dark windows.
#include <irrlicht.h>

#include <string>

namespace fbz
{

// The rectangle keeps its place and width and grows downwards until one line of the skin's
// font fits, so no text is cut off at the bottom.
irr::core::recti tallEnoughForFont(irr::gui::IGUIEnvironment* environment,
                                   const irr::core::recti& rect);

// The colour for list entries: the skin's text colour, or its darkest shade when both the
// text and the list background (EGDC_3D_HIGH_LIGHT) are light.
irr::video::SColor listTextColor(const irr::gui::IGUISkin& skin);

// The text as `font` can draw it: a character the font has no glyph for shows as '?'
// rather than as nothing, so a name is never shown as a shorter, different one. Fonts that
// are no bitmap font are trusted with every character.
std::wstring drawableText(irr::gui::IGUIFont* font, const std::wstring& text);

} // namespace fbz
