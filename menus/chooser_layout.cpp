/*
 * Holds the chooser's two small calculations: the last part of a path and the rectangle of the
 * close button.
 */
#include "menus/chooser_layout.h"

#include <string>

namespace fbz
{

irr::io::path lastPathComponent(const irr::io::path& path)
{
    const std::string text = path.c_str();
    // A slash takes precedence, so "/songs/a\b" gives "a\b".
    std::size_t separator = text.find_last_of('/');
    if (separator == std::string::npos)
        separator = text.find_last_of('\\');
    return separator == std::string::npos ? path
                                          : irr::io::path(text.substr(separator + 1).c_str());
}

irr::core::recti chooserCloseButton(const irr::gui::IGUISkin* skin)
{
    const irr::s32 width = skin != nullptr ? skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH)
                                           : kFallbackWindowButtonWidth;
    // With the fallback width of 15 the button runs from 350 - 15 - 4 = 331 to 346.
    const irr::s32 left = kChooserWidth - width - kCloseButtonMargin;
    return irr::core::recti(left, kCloseButtonTop, left + width, kCloseButtonTop + width);
}

} // namespace fbz
