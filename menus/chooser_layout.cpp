#include "menus/chooser_layout.h"

namespace fbz
{

irr::io::path lastPathComponent(const irr::io::path& path)
{
    irr::s32 separator = path.findLast('/');
    if (separator < 0)
        separator = path.findLast('\\');
    return separator < 0 ? path : path.subString(static_cast<irr::u32>(separator + 1), path.size());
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
