#pragma once
// The player's controls as the game reads them: the eight actions, the bindings of the
// settings, and what key, joystick button and axis reports do to the actions. A song judges
// the actions; the calibration times the strums.
#include "charts/frets.h"
#include "persistence/game_settings.h"

#include <cstdint>

namespace fbz
{

// Game actions in binding order (the order of the keys and j_keys settings).
enum Action : int {
    kFret1 = 0,
    kFret5 = 4,
    kStrum1 = 5,
    kStrum2 = 6,
    kQuit = 7,
    kActionCount = 8,
};
static_assert(kFret5 - kFret1 + 1 == kFretCount, "one fret action per fret button");

// A joystick binding 0 to kJoystickButtonCount - 1 is a button; a negative byte v binds the
// joystick axis -1 - v; anything else binds nothing.
constexpr int kJoystickButtonCount = 32;
// An axis counts as down beyond this magnitude and as up below it.
constexpr int kAxisThreshold = 10000;
// A bound axis direction goes down past half the axis's range and up again below 3/8 of it,
// so an axis that jitters about the half-way mark does not strum at every report.
constexpr int kAxisDirectionPress = 16384;
constexpr int kAxisDirectionRelease = 12288;

// The bindings and the pressed state of the eight actions while a song plays. Keyboard and
// joystick keep separate down flags but share held, pressed and released.
struct ActionInput {
    std::uint8_t joystickButton[kActionCount];
    std::uint8_t keyCode[kActionCount];
    std::uint8_t axisNumber = 0;
    std::int8_t axisAction = -1; // the action bound to the axis, -1 for none
    bool held[kActionCount] = {};
    bool pressed[kActionCount] = {};  // went down; cleared on release and by fret judgement
    bool released[kActionCount] = {}; // went up; cleared by the sustain pass
    bool keyDown[kActionCount] = {};
    bool joyDown[kActionCount] = {};
    bool strumLatch = false; // a strum was judged and no strum input went up since
    // Axis direction per action (axisDirection of the settings, kNoAxisDirection for none),
    // and whether it is down; kept apart from joyDown, which the buttons and the one axis
    // binding share.
    std::uint8_t axisBinding[kActionCount];
    bool axisDown[kActionCount] = {};

    // The default bindings of a new config.xml. Strum 2's default is an axis, which only
    // applyBindings takes up; until then it is on no button.
    ActionInput();
};

// Copies the eight key codes, joystick bindings and axis directions; the last negative
// joystick binding becomes the axis binding.
void applyBindings(ActionInput& input, const std::uint8_t keys[kActionCount],
                   const std::uint8_t joystickKeys[kActionCount],
                   const std::uint8_t axisDirections[kActionCount]);

// Forgets the presses that nothing judged (made while the pause menu was open), so none is
// taken for a press once the song goes on; held and released states stay.
void clearPresses(ActionInput& input);

// What one input event did: the last action whose state changed (-1 for none) and, per
// action bit, which actions changed their held state.
struct ActionChange {
    int lastAction = -1;
    std::uint8_t heldChanged = 0;
};

// sustainedFrets: bit f set while fret f sustains a note; a released fret passes the
// release on to the lower held frets that sustain nothing, so a pull-off onto them counts.
ActionChange applyKeyEvent(ActionInput& input, std::uint8_t key, bool down,
                           std::uint8_t sustainedFrets);

// One joystick state report: the bound axis first ("pressed %d"/"released %d" lines on
// standard output at each crossing), then the buttons.
ActionChange applyJoystickEvent(ActionInput& input, std::uint32_t buttonStates,
                                const std::int16_t* axes, int axisCount,
                                std::uint8_t sustainedFrets);

// The actions one axis motion changed, in the order they are to be acted on: every action
// whose direction went up first, so a strum bar flipped from one end to the other re-arms
// the strum before the other direction strums.
struct AxisChanges {
    int actions[kActionCount] = {};
    int count = 0;
    std::uint8_t heldChanged = 0;
};

// Axis `axis` of any joystick now reads `value`.
AxisChanges applyAxisMotion(ActionInput& input, int axis, int value, std::uint8_t sustainedFrets);

} // namespace fbz
