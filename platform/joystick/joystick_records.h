#pragma once
// The state of one joystick as the Linux joystick API reports it: a stream of 8-byte records,
// one per button or axis change, the first ones flagged as the state the device had when it
// was opened. Hats come as two axes each.
#include <cstdint>

namespace fbz
{

// Axes the API can number (the kernel's ABS_CNT); records of higher numbers are ignored.
constexpr int kJoystickAxisLimit = 64;
// Buttons the game can see, as many as the engine's joystick report holds.
constexpr int kJoystickButtonLimit = 32;

// One record as the API sends it: struct js_event of <linux/joystick.h>, whose layout the
// reader checks. That header is kept out of here: its key names collide with the engine's.
struct JoystickRecord {
    std::uint32_t time; // ms
    std::int16_t value;
    std::uint8_t type; // kJoystickButtonRecord or kJoystickAxisRecord, maybe with the flag
    std::uint8_t number;
};
constexpr std::uint8_t kJoystickButtonRecord = 0x01;
constexpr std::uint8_t kJoystickAxisRecord = 0x02;
constexpr std::uint8_t kJoystickInitialFlag = 0x80; // the state reported at opening

struct JoystickState {
    std::uint32_t buttons = 0; // bit b set while button b is down
    std::int16_t axes[kJoystickAxisLimit] = {};
};

enum class JoystickChange { None, Button, Axis };

// What one record changed.
struct JoystickRecordEffect {
    JoystickChange change = JoystickChange::None;
    bool initial = false;    // the record belongs to the state reported at opening
    std::uint8_t number = 0; // the button or axis
};

// Applies one record; a record of an unknown type or of a button or axis beyond the limits
// changes nothing.
JoystickRecordEffect applyJoystickRecord(JoystickState& state, const JoystickRecord& record);

} // namespace fbz
