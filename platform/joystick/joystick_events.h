#pragma once
// The joystick reader's changes as engine events. A button, or an axis of the six the
// engine's report holds, becomes the engine's joystick report (the buttons and those six
// axes, as the engine would send it); every axis that moves, hats included, also becomes an
// axis motion, a user event, since the engine's report has no room for more axes.
#include "platform/joystick/joystick_reader.h"

#include <irrlicht.h>

#include <cstdint>

namespace fbz
{

// The first user datum of an axis motion; the second packs joystick, axis and value.
constexpr irr::s32 kJoystickAxisMoved = 32;

struct AxisMotion {
    std::uint8_t joystick = 0;
    std::uint8_t axis = 0;
    std::int16_t value = 0;
};

irr::SEvent axisMotionEvent(const AxisMotion& motion);

// False when the event is no axis motion.
bool readAxisMotion(const irr::SEvent& event, AxisMotion& motion);

// The engine's joystick report of a state.
irr::SEvent joystickReport(std::uint8_t joystick, const JoystickState& state);

// Reads the joysticks and posts their changes to the device's receiver, in the order they
// came. Axis motions of the state a device reports at opening are not posted: they are no
// movement of the player's.
void postJoystickEvents(irr::IrrlichtDevice& device, JoystickReader& reader);

} // namespace fbz
