#pragma once
// What every dialog of the menus shares: the window drawing with its title bar and caption,
// and moving the window with the left mouse button.
#include <irrlicht.h>

namespace fbz
{

// A rectangle of width x height in the middle of an area of areaWidth x areaHeight, kept at
// or right and below the area's top left corner so that a dialog larger than its screen
// still shows its title bar.
irr::core::recti centredRect(irr::s32 areaWidth, irr::s32 areaHeight, irr::s32 width,
                             irr::s32 height);
// A dialog's rectangle of the given size in the middle of `parent` (at the origin without
// one), in the parent's coordinates.
irr::core::recti centredIn(const irr::gui::IGUIElement* parent, irr::s32 width, irr::s32 height);

// The skin's 3D window background with a title bar in EGDC_ACTIVE_BORDER over the dialog's
// rectangle, the caption (when not empty) in the window font and EGDC_ACTIVE_CAPTION colour;
// then the dialog's children. Nothing when the dialog is hidden.
void drawDialogFrame(irr::gui::IGUIElement& dialog, irr::gui::IGUIEnvironment* environment);

// A close button at `rect` in the dialog's title bar, drawn with the skin's close icon and
// out of the tab order, that keeps its distance to the dialog's right edge.
irr::gui::IGUIButton* addCloseButton(irr::gui::IGUIEnvironment* environment,
                                     irr::gui::IGUIElement* dialog, const irr::core::recti& rect);

// The ground of a screen over the whole window: `picture` (the stage) stretched over `screen`
// and darkened, or plain black without it.
void drawScreenGround(irr::video::IVideoDriver* driver, irr::video::ITexture* picture,
                      const irr::core::recti& screen);

// A panel that stands still and is drawn as a dialog's window with `caption`: the ground of a
// full-screen screen's figures and buttons.
class DialogPanel : public irr::gui::IGUIElement
{
  public:
    DialogPanel(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                const wchar_t* caption);
    void draw() override;
};

// Dragging a dialog with the mouse. A dialog hands every mouse event to `handleMouse` and
// every EGET_ELEMENT_FOCUS_LOST to `stop`.
struct DialogDrag {
    // True when the event was consumed: a left press starts a drag (and focuses the dialog),
    // a release ends it, a move while dragging moves the dialog by the distance from the drag
    // start unless the mouse has left its parent's rectangle shrunk by one pixel. False for
    // every other mouse event, which the dialog passes on.
    bool handleMouse(irr::gui::IGUIElement& dialog, irr::gui::IGUIEnvironment* environment,
                     const irr::SEvent::SMouseInput& mouse);
    void stop() { dragging = false; }

    irr::core::position2di start;
    bool dragging = false;
};

} // namespace fbz
