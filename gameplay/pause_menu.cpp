/*
 * Shows the menu and the count-in from a SongPause that it only reads. Once a frame follow() turns
 * that state into visibility and keyboard focus, and draw() then paints the veil, the window with
 * its buttons, and the count-in number. Clicks are not handled here; they leave as events carrying
 * the button ids. Whether the player is alone is settled at construction and fixes the buttons and
 * their texts.
 */
#include "gameplay/pause_menu.h"

#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

constexpr irr::s32 kWindowWidth = 240;
constexpr irr::s32 kButtonWidth = 180;
constexpr irr::s32 kButtonHeight = 28;
constexpr irr::s32 kButtonStep = 38;
constexpr irr::s32 kFirstButtonTop = 40;
constexpr irr::s32 kBottomMargin = 16;
constexpr irr::u32 kVeilAlpha = 140;
constexpr irr::s32 kTitleInset = 2;
constexpr irr::s32 kCountInBoxSize = 64;

// The menu's window: the skin's window background with a title bar and the caption.
class PauseWindow : public irr::gui::IGUIElement
{
  public:
    PauseWindow(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                const recti& rect, const wchar_t* caption)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1, rect)
    {
        setText(caption);
    }

    void draw() override
    {
        if (!isVisible())
            return;
        irr::gui::IGUISkin* skin = Environment->getSkin();
        // The skin paints the frame and returns the title bar's area, where the caption goes.
        // Without a window font the caption is left out, but the buttons are still drawn.
        recti title =
            skin->draw3DWindowBackground(this, true, skin->getColor(irr::gui::EGDC_ACTIVE_BORDER),
                                         AbsoluteRect, &AbsoluteClippingRect);
        title.UpperLeftCorner.X += kTitleInset;
        if (irr::gui::IGUIFont* font = skin->getFont(irr::gui::EGDF_WINDOW))
            font->draw(Text, title, skin->getColor(irr::gui::EGDC_ACTIVE_CAPTION), false, true,
                       &AbsoluteClippingRect);
        IGUIElement::draw();
    }
};

// The corners count from the parent's top left, the space in which child elements are placed:
// 240x160 in 800x600 gives left 280, top 220.
recti centred(const recti& parent, irr::s32 width, irr::s32 height)
{
    const irr::s32 left = (parent.getWidth() - width) / 2;
    const irr::s32 top = (parent.getHeight() - height) / 2;
    return recti(left, top, left + width, top + height);
}

} // namespace

PauseMenu::PauseMenu(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                     bool alone, const SongPause& pause, irr::gui::IGUIFont* countInFont,
                     irr::ITimer* timer)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                  recti(irr::core::position2di(0, 0), parent->getRelativePosition().getSize())),
      pause_(pause), countInFont_(countInFont), timer_(timer)
{
    const int buttons = alone ? 3 : 2;
    // The 10 is the gap after the last button (38 - 28), which the margin replaces. Three buttons
    // give 40 + 114 + 16 - 10 = 160: the last one ends at 144, leaving 16 below it.
    const irr::s32 height = kFirstButtonTop + buttons * kButtonStep + kBottomMargin - 10;
    window_ = new PauseWindow(environment, this, centred(RelativeRect, kWindowWidth, height),
                              alone ? L"Paused" : L"Menu \x00b7 the song plays on");
    // The parent took its own reference when the window was attached, so the one from new is given
    // up; window_ stays valid while the window remains a child.
    window_->drop();
    const irr::s32 left = (kWindowWidth - kButtonWidth) / 2;
    irr::s32 top = kFirstButtonTop;
    // Each call moves top down one step, so the order of calls is the order on screen: 40, 78,
    // 116. In a match there is no Restart, restart_ stays null and the quit button moves up to 78.
    const auto add = [&](irr::s32 id, const wchar_t* text) {
        irr::gui::IGUIButton* button = environment->addButton(
            recti(left, top, left + kButtonWidth, top + kButtonHeight), window_, id, text);
        top += kButtonStep;
        return button;
    };
    resume_ = add(kPauseResumeId, L"Resume");
    if (alone)
        restart_ = add(kPauseRestartId, L"Restart");
    quit_ = add(kPauseQuitId, alone ? L"Quit song" : L"Leave match");
    setVisible(false);
}

void PauseMenu::follow()
{
    setVisible(pause_.menuOpen || pause_.countingIn);
    window_->setVisible(pause_.menuOpen);
    // Acts only on the frame the menu opens; doing it every frame would pull the focus back to
    // Resume whenever the player moved it.
    if (pause_.menuOpen && !wasOpen_) {
        if (Parent != nullptr)
            Parent->bringToFront(this);
        Environment->setFocus(resume_);
    }
    // On closing, whichever element holds the focus loses it, so key presses no longer go to a
    // hidden button.
    if (!pause_.menuOpen && wasOpen_)
        Environment->removeFocus(Environment->getFocus());
    wasOpen_ = pause_.menuOpen;
}

void PauseMenu::draw()
{
    if (!isVisible())
        return;
    irr::video::IVideoDriver* driver = Environment->getVideoDriver();
    // Drawn before the children so that it dims the highway but not the window. When the song runs
    // on, the view stays clear.
    if (pause_.menuOpen && pause_.stopped)
        driver->draw2DRectangle(irr::video::SColor(kVeilAlpha, 0, 0, 0), AbsoluteRect);
    IGUIElement::draw();
    // Real time keeps running while the device's timer is stopped, so the count-in can advance
    // over a still song. Zero or less means there is no number to show.
    const int number = countInNumber(pause_, timer_->getRealTime());
    if (number <= 0 || countInFont_ == nullptr)
        return;
    const recti box = centred(AbsoluteRect, kCountInBoxSize, kCountInBoxSize);
    irr::gui::IGUISkin* skin = Environment->getSkin();
    skin->draw3DSunkenPane(this, skin->getColor(irr::gui::EGDC_3D_FACE), true, true, box,
                           &AbsoluteClippingRect);
    countInFont_->draw(std::to_wstring(number).c_str(), box,
                       skin->getColor(irr::gui::EGDC_HIGH_LIGHT_TEXT), true, true);
}

} // namespace fbz
