#include "menus/readable_text.h"

#include <algorithm>

namespace fbz
{
namespace
{

// Brightness 0 to 255 above which a colour counts as light.
constexpr irr::f32 kLightLuminance = 128.0f;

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

} // namespace fbz
