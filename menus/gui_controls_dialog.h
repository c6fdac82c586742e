#pragma once
// The controls dialog: eight boxes with the keyboard bindings of the game (five frets, two
// strums, stop) as decimal key codes, each with the name of its binding beside it. Clicking a
// box makes it wait for a key, a joystick button or a joystick axis moved past half its range
// ("<press key>"); "Set" stores the eight bindings into the settings (a captured joystick
// button or axis direction as the action's joystick binding) and closes it.
#include "menus/dialog_frame.h"
#include "persistence/game_settings.h"
#include "platform/joystick/joystick_events.h"

#include <irrlicht.h>

#include <array>
#include <cstdint>
#include <string>

namespace fbz
{

class GUIControlsDialog : public irr::gui::IGUIElement
{
  public:
    // Centred in `parent` at 350 x 250, hidden; the main menu places it.
    GUIControlsDialog(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent);
    ~GUIControlsDialog() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Remembers the settings and shows their eight key codes in the boxes.
    void setSettings(GameSettings* settings);
    // Each box's text as a signed decimal number (digits up to the first non-digit, 0
    // without leading digits), truncated to a byte, into settings keys 0 to 7. Without
    // settings it prints the error line and changes nothing.
    void storeBindings();

    // The box of binding `index` (0 fret 1 ... 7 stop) and the name beside it.
    irr::gui::IGUIEditBox* box(std::size_t index) const { return boxes_[index]; }
    irr::gui::IGUIStaticText* name(std::size_t index) const { return names_[index]; }
    irr::gui::IGUIButton* setButton() const { return setButton_; }
    bool capturing() const { return capturing_; }

  private:
    bool onGuiEvent(const irr::SEvent::SGUIEvent& event);
    bool onKey(const irr::SEvent::SKeyInput& key);
    // True when a pressed button was captured.
    bool onJoystick(const irr::SEvent::SJoystickEvent& joystick);
    void onAxisMotion(const AxisMotion& motion);
    void capture(irr::gui::IGUIEditBox* box);
    // What a box holds: a key code, or a joystick button or axis direction the capture took.
    enum class Captured { Key, JoystickButton, JoystickAxis };
    // direction: of a captured axis, kNoAxisDirection otherwise.
    void finishCapture(const std::wstring& shown, Captured kind,
                       std::uint8_t direction = kNoAxisDirection);
    void showName(std::size_t row);
    bool passOn(const irr::SEvent& event);

    DialogDrag drag_;
    bool capturing_ = false;
    irr::gui::IGUIEditBox* captureTarget_ = nullptr;
    std::array<irr::gui::IGUIEditBox*, kBindingCount> boxes_ = {};
    std::array<irr::gui::IGUIStaticText*, kBindingCount> names_ = {};
    std::array<Captured, kBindingCount> kinds_ = {};
    std::array<std::uint8_t, kBindingCount> axisDirections_ = {}; // of JoystickAxis rows
    // The last value seen of every axis, so that one standing past half its range (a trigger
    // at rest) is captured only once it has moved there.
    std::array<std::int16_t, kJoystickAxisLimit> axisValues_ = {};
    irr::gui::IGUIButton* setButton_ = nullptr;
    GameSettings* settings_ = nullptr;
};

// A box's text as the binding stores it: a signed decimal number up to the first non-digit
// (0 when there is no leading digit), truncated to its low byte.
std::uint8_t bindingFromText(const wchar_t* text);

} // namespace fbz
