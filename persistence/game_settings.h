#pragma once

#include "persistence/default_bindings.h"

#include <cstddef>
#include <cstdint>

namespace irr
{
class IrrlichtDevice;
}

namespace fbz
{

// Widths of the fixed-size text fields, NUL included.
constexpr std::size_t kNameSize = 64;
constexpr std::size_t kAddressSize = 16;
constexpr std::size_t kPathSize = 1024;
// Range of the audio and video delays, milliseconds.
constexpr std::int32_t kMinTimingDelayMs = -300;
constexpr std::int32_t kMaxTimingDelayMs = 300;

// The user's settings. Text fields hold NUL-terminated multibyte text in the user's code
// page; longer values are cut to the field. Fields, defaults and their place in config.xml
// are declared once, in settings_fields.cpp.
struct GameSettings {
    bool vsync;
    bool fullscreen;
    std::int32_t videoMode; // index into the display modes at least 640 pixels wide
    bool leftHanded;
    std::int32_t showPlayer2; // 0 none, 1 split screen, 2 picture-in-picture
    bool stream;              // open song audio as streams rather than whole
    float volume;             // master volume, 0.0 to 1.0 once clamped at song start
    float errorVolume;        // volume of the miss sounds
    char playerName[kNameSize];
    float speedMultiplier; // highway scroll speed factor
    // Milliseconds, kMinTimingDelayMs to kMaxTimingDelayMs. The audio delay is how late the
    // player hears the song (strums are judged that much earlier on the song clock); the
    // video delay is how late the screen shows a frame (notes are drawn that much ahead).
    std::int32_t audioDelayMs;
    std::int32_t videoDelayMs;
    bool lanOnly;
    char serverName[kNameSize];
    char masterServer[kPathSize];
    std::int32_t maxPlayers;
    char serverAddress[kAddressSize];
    std::uint32_t port;
    char songsDirectory[kPathSize]; // the parent of the last chosen song directory
    char songDirectory[kPathSize];
    std::int32_t difficulty;       // 0 "Very Easy" to 3 "Hard"
    std::int32_t instrument;       // 0 guitar, 1 bass
    std::int32_t netMode;          // 0 host a game, 1 connect to a server
    std::uint32_t joystickButtons; // button count of the first joystick, found at start-up
    // fret1..fret5, strum1, strum2, quit. Key codes are the engine's; a joystick value 0 to
    // 127 is a button, 128 to 255 binds an axis: axis number = 255 - value.
    std::uint8_t keys[kBindingCount];
    std::uint8_t joystickKeys[kBindingCount];
    // An axis direction per action (see axisDirection), kNoAxisDirection for none; any
    // action may have one, a strum bar on a hat usually gives both strums one each.
    std::uint8_t joystickAxes[kBindingCount];
};

// A joystick axis direction binding in one byte: the axis number times two, plus one for
// the direction towards the axis's positive end; kNoAxisDirection binds none.
constexpr unsigned kMaxBoundAxis = 126;
constexpr std::uint8_t axisDirection(unsigned axis, bool positive)
{
    return axis > kMaxBoundAxis ? kNoAxisDirection
                                : static_cast<std::uint8_t>(axis * 2 + (positive ? 1 : 0));
}
constexpr unsigned boundAxis(std::uint8_t direction)
{
    return direction >> 1;
}
constexpr bool boundTowardsPositive(std::uint8_t direction)
{
    return (direction & 1) != 0;
}

// Every field to its default, except joystickButtons, which keeps its value.
void setDefaults(GameSettings& settings);

// A delay in milliseconds within kMinTimingDelayMs..kMaxTimingDelayMs.
std::int32_t clampTimingDelay(std::int32_t delayMs);

// Reads config.xml at path into settings with the engine's XML reader. When the file cannot
// be opened it prints "Couldn't load settings." and leaves settings unchanged. Delays out of
// their range are clamped to it; a file without them means 0.
void loadSettings(irr::IrrlichtDevice* device, GameSettings& settings, const char* path);

// Writes settings to path with the engine's XML writer, replacing the old file. When the
// file cannot be created nothing is written.
void saveSettings(irr::IrrlichtDevice* device, const char* path, const GameSettings& settings);

} // namespace fbz
