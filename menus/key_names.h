#pragma once
// What a binding is called on screen: a key by its label ("F1", "Return", "A"), a joystick
// button or axis direction by its number ("Joystick button 3", "Joystick axis 7 +").
#include <cstdint>
#include <string>

namespace fbz
{

// The name of the engine's key code (the Windows virtual-key codes); "Key 146" for a code
// without a name, "none" for 0.
std::wstring keyName(std::uint8_t code);

std::wstring joystickButtonName(std::uint32_t button);

// positive: the axis moved towards its positive end.
std::wstring joystickAxisName(std::uint32_t axis, bool positive);

} // namespace fbz
