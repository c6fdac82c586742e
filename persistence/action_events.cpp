/*
 * Translates an engine event into calls of applyKeyEvent or applyJoystickEvent and hands their
 * result back through the change argument. A sided modifier key is applied twice, first under its
 * own code and then under the sideless one, and the two results are merged. The return value tells
 * whether the event was of a handled kind, not whether an action changed.
 */
#include "persistence/action_events.h"

namespace fbz
{

namespace
{

// The engine reports the left and right Shift, Control and Alt keys by side; a binding to
// the key without a side (the default strum 2 is Shift) takes both.
std::uint8_t sidelessKey(irr::EKEY_CODE key)
{
    switch (key) {
    case irr::KEY_LSHIFT:
    case irr::KEY_RSHIFT:
        return irr::KEY_SHIFT;
    case irr::KEY_LCONTROL:
    case irr::KEY_RCONTROL:
        return irr::KEY_CONTROL;
    case irr::KEY_LMENU:
    case irr::KEY_RMENU:
        return irr::KEY_MENU;
    default:
        return static_cast<std::uint8_t>(key);
    }
}

} // namespace

bool applyInputEvent(ActionInput& input, const irr::SEvent& event, std::uint8_t sustainedFrets,
                     ActionChange& change)
{
    // Reset before anything else, so a caller that reuses the object sees no earlier change even
    // when the result is false.
    change = ActionChange{};
    switch (event.EventType) {
    case irr::EET_KEY_INPUT_EVENT: {
        const irr::EKEY_CODE key = event.KeyInput.Key;
        // Checked before the code is narrowed to a byte, where a larger one could wrap onto a
        // bound key.
        if (key >= irr::KEY_KEY_CODES_COUNT)
            return false;
        const bool down = event.KeyInput.PressedDown;
        change = applyKeyEvent(input, static_cast<std::uint8_t>(key), down, sustainedFrets);
        const std::uint8_t sideless = sidelessKey(key);
        if (sideless != key) {
            const ActionChange generic = applyKeyEvent(input, sideless, down, sustainedFrets);
            // The second result replaces the last action only if it changed one; otherwise the
            // action found under the sided code would be lost.
            if (generic.lastAction >= 0)
                change.lastAction = generic.lastAction;
            change.heldChanged |= generic.heldChanged;
        }
        return true;
    }
    case irr::EET_JOYSTICK_INPUT_EVENT: {
        const irr::SEvent::SJoystickEvent& joystick = event.JoystickEvent;
        change = applyJoystickEvent(input, joystick.ButtonStates, joystick.Axis,
                                    irr::SEvent::SJoystickEvent::NUMBER_OF_AXES, sustainedFrets);
        return true;
    }
    default:
        return false;
    }
}

} // namespace fbz
