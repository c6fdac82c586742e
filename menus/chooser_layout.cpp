#include "menus/chooser_layout.h"

#include <string>

namespace fbz
{

irr::io::path lastPathComponent(const irr::io::path& path)
{
    const std::string text = path.c_str();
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
    const irr::s32 left = kChooserWidth - width - kCloseButtonMargin;
    return irr::core::recti(left, kCloseButtonTop, left + width, kCloseButtonTop + width);
}

irr::core::recti centredIn(const irr::gui::IGUIElement* parent, irr::s32 width, irr::s32 height)
{
    if (parent == nullptr)
        return irr::core::recti(0, 0, width, height);
    const irr::core::dimension2di size = parent->getRelativePosition().getSize();
    const irr::s32 left = (size.Width - width) / 2;
    const irr::s32 top = (size.Height - height) / 2;
    return irr::core::recti(left, top, left + width, top + height);
}

} // namespace fbz
