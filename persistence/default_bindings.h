#pragma once
// The controls a new config.xml starts with, one byte per action in binding order: frets 1
// to 5, strum 1, strum 2, quit. The settings' defaults and the in-game input's start here.
#include <cstddef>
#include <cstdint>

namespace fbz
{

constexpr std::size_t kBindingCount = 8;

// A j_keys value that binds no joystick button and no axis.
constexpr std::uint8_t kNoJoystickBinding = 0x7F;
// A j_axes direction that binds nothing (see axisDirection in game_settings.h).
constexpr std::uint8_t kNoAxisDirection = 0xFF;

// F1 to F5, Return, Shift, Escape.
constexpr std::uint8_t kDefaultKeys[kBindingCount] = {0x70, 0x71, 0x72, 0x73,
                                                      0x74, 0x0D, 0x10, 0x1B};
// Joystick buttons 0 to 4 and 7, axis 1 for strum 2 (a negative byte v is axis -1 - v), then
// button 9.
constexpr std::uint8_t kDefaultJoystickKeys[kBindingCount] = {0, 1, 2, 3, 4, 7, 254, 9};
// No axis direction is bound until the player binds one.
constexpr std::uint8_t kDefaultJoystickAxes[kBindingCount] = {
    kNoAxisDirection, kNoAxisDirection, kNoAxisDirection, kNoAxisDirection,
    kNoAxisDirection, kNoAxisDirection, kNoAxisDirection, kNoAxisDirection};

} // namespace fbz
