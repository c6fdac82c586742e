/*
 * Draws and places the menus' dialogs and moves them with the mouse. A dialog's own draw is
 * expected to hand itself to drawDialogFrame, as DialogPanel does, which paints the window from
 * the skin and then the child elements on top. The centring helpers only compute rectangles and
 * touch no element. DialogDrag keeps the last mouse position and a flag between events, so a drag
 * is a press, any number of moves and a release handed to the same object in that order.
 */
#include "menus/dialog_frame.h"

#include <algorithm>

namespace fbz
{

// Space between the caption and the title area's left edge, and the room kept free on its
// right for the window buttons, in pixels.
constexpr irr::s32 kCaptionInset = 2;
constexpr irr::s32 kCaptionButtonGap = 5;
// Out of 255, so black covers about 59 percent and the picture keeps about 41 percent of its
// brightness.
constexpr irr::u32 kVeilAlpha = 150;
constexpr irr::u32 kOpaque = 255;

irr::core::recti centredRect(irr::s32 areaWidth, irr::s32 areaHeight, irr::s32 width,
                             irr::s32 height)
{
    // An 800 wide area and a 500 wide dialog give 150; with a 900 wide dialog the half difference
    // is -50 and 0 is used, so the overhang goes off the right side only.
    const irr::s32 left = std::max(0, (areaWidth - width) / 2);
    const irr::s32 top = std::max(0, (areaHeight - height) / 2);
    return irr::core::recti(left, top, left + width, top + height);
}

irr::core::recti centredIn(const irr::gui::IGUIElement* parent, irr::s32 width, irr::s32 height)
{
    if (parent == nullptr)
        return irr::core::recti(0, 0, width, height);
    // Only the size of the absolute rectangle counts, since the result is relative to the parent's
    // corner.
    const irr::core::dimension2di size = parent->getAbsolutePosition().getSize();
    return centredRect(size.Width, size.Height, width, height);
}

void drawDialogFrame(irr::gui::IGUIElement& dialog, irr::gui::IGUIEnvironment* environment)
{
    if (!dialog.isVisible())
        return;
    // Without an environment or a skin the window and caption are left out, but the children are
    // still drawn below.
    irr::gui::IGUISkin* skin = environment != nullptr ? environment->getSkin() : nullptr;
    if (skin != nullptr) {
        const irr::core::recti& frame = dialog.getAbsolutePosition();
        const irr::core::recti& clip = dialog.getAbsoluteClippingRect();
        // The skin returns the part of the frame its title bar takes up, and the caption is placed
        // inside that.
        irr::core::recti titleArea = skin->draw3DWindowBackground(
            &dialog, true, skin->getColor(irr::gui::EGDC_ACTIVE_BORDER), frame, &clip);
        const wchar_t* caption = dialog.getText();
        if (caption != nullptr && caption[0] != 0) {
            titleArea.UpperLeftCorner.X += kCaptionInset;
            titleArea.LowerRightCorner.X -=
                skin->getSize(irr::gui::EGDS_WINDOW_BUTTON_WIDTH) + kCaptionButtonGap;
            irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_WINDOW);
            if (font != nullptr)
                font->draw(caption, titleArea, skin->getColor(irr::gui::EGDC_ACTIVE_CAPTION), false,
                           true, &clip);
        }
    }
    // The qualified name bypasses virtual dispatch. A plain dialog.draw() would call the override
    // that led here and recurse without end.
    dialog.irr::gui::IGUIElement::draw();
}

irr::gui::IGUIButton* addCloseButton(irr::gui::IGUIEnvironment* environment,
                                     irr::gui::IGUIElement* dialog, const irr::core::recti& rect)
{
    irr::gui::IGUISkin* skin = environment->getSkin();
    irr::gui::IGUIButton* button = environment->addButton(
        rect, dialog, -1, L"",
        skin != nullptr ? skin->getDefaultText(irr::gui::EGDT_WINDOW_CLOSE) : L"Close");
    button->setSubElement(true);
    button->setTabStop(false);
    // Without a sprite bank the button stays blank, as its text is empty; the tooltip still names
    // it.
    if (skin != nullptr && skin->getSpriteBank() != nullptr) {
        const irr::video::SColor symbol = skin->getColor(irr::gui::EGDC_WINDOW_SYMBOL);
        const irr::s32 icon = static_cast<irr::s32>(skin->getIcon(irr::gui::EGDI_WINDOW_CLOSE));
        button->setSpriteBank(skin->getSpriteBank());
        button->setSprite(irr::gui::EGBS_BUTTON_UP, icon, symbol);
        button->setSprite(irr::gui::EGBS_BUTTON_DOWN, icon, symbol);
    }
    // Both vertical edges follow the dialog's right side and both horizontal edges its top, so a
    // resize shifts the button without stretching it.
    button->setAlignment(irr::gui::EGUIA_LOWERRIGHT, irr::gui::EGUIA_LOWERRIGHT,
                         irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_UPPERLEFT);
    return button;
}

void drawScreenGround(irr::video::IVideoDriver* driver, irr::video::ITexture* picture,
                      const irr::core::recti& screen)
{
    if (picture != nullptr) {
        const irr::core::dimension2du size = picture->getOriginalSize();
        driver->draw2DImage(picture, screen,
                            irr::core::recti(0, 0, static_cast<irr::s32>(size.Width),
                                             static_cast<irr::s32>(size.Height)));
        // Drawn after the picture, because the translucent black must blend over it.
        driver->draw2DRectangle(irr::video::SColor(kVeilAlpha, 0, 0, 0), screen);
    } else {
        driver->draw2DRectangle(irr::video::SColor(kOpaque, 0, 0, 0), screen);
    }
}

// No rectangle is taken here: the panel starts as one pixel and has to be given its place
// afterwards.
DialogPanel::DialogPanel(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                         const wchar_t* caption)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1, irr::core::recti(0, 0, 1, 1))
{
    setText(caption);
}

void DialogPanel::draw()
{
    drawDialogFrame(*this, Environment);
}

bool DialogDrag::handleMouse(irr::gui::IGUIElement& dialog, irr::gui::IGUIEnvironment* environment,
                             const irr::SEvent::SMouseInput& mouse)
{
    const irr::core::position2di position(mouse.X, mouse.Y);
    switch (mouse.Event) {
    case irr::EMIE_LMOUSE_PRESSED_DOWN:
        start = position;
        dragging = true;
        if (environment != nullptr)
            environment->setFocus(&dialog);
        return true;
    case irr::EMIE_LMOUSE_LEFT_UP:
        dragging = false;
        return true;
    case irr::EMIE_MOUSE_MOVED: {
        // Moves outside a drag are left unconsumed so that other handling can see them.
        if (!dragging)
            return false;
        irr::gui::IGUIElement* parent = dialog.getParent();
        if (parent != nullptr) {
            irr::core::recti inside = parent->getAbsolutePosition();
            inside.UpperLeftCorner += irr::core::position2di(1, 1);
            inside.LowerRightCorner -= irr::core::position2di(1, 1);
            // The move is consumed but start stays as it was, so when the mouse comes back inside,
            // the dialog catches up by the whole distance.
            if (!inside.isPointInside(position))
                return true;
        }
        dialog.move(position - start);
        // Each move counts from the previous one: a press at x 100 and moves to 110 and 115 shift
        // the dialog by 10 and then 5. With the old start the second shift would be 15.
        start = position;
        return true;
    }
    default:
        return false;
    }
}

} // namespace fbz
