#pragma once
// Keeping the menus' texts readable with the menus' own font and theme. The dialogs are laid
// out for a small font; the menus' font is taller, and the theme's list background is light
// while its text colour is meant for dark windows.
#include <irrlicht.h>

namespace fbz
{

// The rectangle keeps its place and width and grows downwards until one line of the skin's
// font fits, so no text is cut off at the bottom.
irr::core::recti tallEnoughForFont(irr::gui::IGUIEnvironment* environment,
                                   const irr::core::recti& rect);

// The colour for list entries: the skin's text colour, or its darkest shade when both the
// text and the list background (EGDC_3D_HIGH_LIGHT) are light.
irr::video::SColor listTextColor(const irr::gui::IGUISkin& skin);

} // namespace fbz
