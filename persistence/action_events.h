#pragma once
// The engine's key and joystick events applied to the actions through the player's bindings:
// what a song's input and the calibration's strums read alike.
#include "persistence/action_input.h"

#include <irrlicht.h>

#include <cstdint>

namespace fbz
{

// A key or joystick event applied to the actions (a sided Shift, Control or Alt also counts
// for a binding without a side); false for any other event, which changes nothing.
bool applyInputEvent(ActionInput& input, const irr::SEvent& event, std::uint8_t sustainedFrets,
                     ActionChange& change);

} // namespace fbz
