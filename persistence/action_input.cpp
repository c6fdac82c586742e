/*
 * Turns key, joystick and axis reports into state changes of the actions. Each input path compares
 * the report with its own down flags, so a repeated report does nothing, and passes a real change
 * to goDown or goUp. Those two update the held, pressed and released flags that the paths share,
 * and collect in an ActionChange what the caller must act on. Bindings come from the constructor's
 * defaults until applyBindings replaces them.
 */
#include "persistence/action_input.h"

#include "persistence/default_bindings.h"
#include "platform/log/log_sink.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

namespace fbz
{

// The copies below take their size from arrays of kActionCount bytes, so a shorter default table
// would be read past its end.
static_assert(kActionCount == kBindingCount, "one setting byte per action");

namespace
{

void goDown(ActionInput& input, int action, ActionChange& change)
{
    input.pressed[action] = true;
    // Drops a release still waiting to be handled, so an action never stands as pressed and
    // released at once after going down.
    input.released[action] = false;
    input.held[action] = true;
    change.lastAction = action;
    // One bit per action: the eighth action sets 0x80, the highest bit heldChanged can hold.
    change.heldChanged |= 1u << action;
}

void goUp(ActionInput& input, int action, std::uint8_t sustainedFrets, ActionChange& change)
{
    input.pressed[action] = false;
    input.released[action] = true;
    // Only a fret with lower neighbours passes its release on. With frets 0 and 2 held, letting go
    // of 2 also marks 0 as released, unless bit 0 of sustainedFrets is set. The lower fret stays
    // held, and its bit in heldChanged is not set.
    if (action > kFret1 && action <= kFret5) {
        for (int lower = kFret1; lower < action; ++lower) {
            if (input.held[lower] && !(sustainedFrets & (1u << lower)))
                input.released[lower] = true;
        }
    }
    input.held[action] = false;
    change.lastAction = action;
    change.heldChanged |= 1u << action;
}

} // namespace

ActionInput::ActionInput()
{
    std::memcpy(keyCode, kDefaultKeys, sizeof keyCode);
    std::memcpy(joystickButton, kDefaultJoystickKeys, sizeof joystickButton);
    std::memcpy(axisBinding, kDefaultJoystickAxes, sizeof axisBinding);
}

void applyBindings(ActionInput& input, const std::uint8_t keys[kActionCount],
                   const std::uint8_t joystickKeys[kActionCount],
                   const std::uint8_t axisDirections[kActionCount])
{
    std::memcpy(input.keyCode, keys, sizeof input.keyCode);
    std::memcpy(input.joystickButton, joystickKeys, sizeof input.joystickButton);
    std::memcpy(input.axisBinding, axisDirections, sizeof input.axisBinding);
    // Cleared first, so an axis bound by earlier settings does not survive when the new ones have
    // none.
    input.axisAction = -1;
    input.axisNumber = 0;
    for (int action = 0; action < kActionCount; ++action) {
        // The sign bit marks an axis, and the complement gives its number: 254 is -2 as a signed
        // byte, and ~254 in a byte is 1, so axis 1. The value 127 stays positive and is no axis.
        if (static_cast<std::int8_t>(joystickKeys[action]) < 0) {
            input.axisAction = static_cast<std::int8_t>(action);
            input.axisNumber = static_cast<std::uint8_t>(~joystickKeys[action]);
        }
    }
}

void clearPresses(ActionInput& input)
{
    std::memset(input.pressed, 0, sizeof input.pressed);
}

ActionChange applyKeyEvent(ActionInput& input, std::uint8_t key, bool down,
                           std::uint8_t sustainedFrets)
{
    ActionChange change;
    for (int action = 0; action < kActionCount; ++action) {
        // The search goes on after a match because one key may be bound to several actions; all of
        // them change, and the one with the highest index ends up as lastAction.
        if (input.keyCode[action] != key)
            continue;
        // A held key can report down again and again; only the first report counts as a press.
        if (down && !input.keyDown[action]) {
            input.keyDown[action] = true;
            goDown(input, action, change);
        } else if (!down && input.keyDown[action]) {
            input.keyDown[action] = false;
            goUp(input, action, sustainedFrets, change);
        }
    }
    return change;
}

ActionChange applyJoystickEvent(ActionInput& input, std::uint32_t buttonStates,
                                const std::int16_t* axes, int axisCount,
                                std::uint8_t sustainedFrets)
{
    ActionChange change;
    const int axisAction = input.axisAction;
    // An axis number beyond what the engine reports binds nothing.
    if (axisAction >= 0 && input.axisNumber < axisCount) {
        const int value = axes[input.axisNumber];
        // The value is already an int, so the magnitude of -32768 fits. The sign is dropped, so
        // either end of the axis holds the action down.
        const int magnitude = std::abs(value);
        // Both comparisons are strict: a magnitude of 10001 presses, 9999 releases, and exactly
        // 10000 keeps the present state.
        if (!input.joyDown[axisAction] && magnitude > kAxisThreshold) {
            input.joyDown[axisAction] = true;
            goDown(input, axisAction, change);
            consoleLog().write(LogStream::Output, "pressed " + std::to_string(value));
        } else if (input.joyDown[axisAction] && magnitude < kAxisThreshold) {
            input.joyDown[axisAction] = false;
            goUp(input, axisAction, sustainedFrets, change);
            consoleLog().write(LogStream::Output, "released " + std::to_string(value));
        }
    }
    for (int action = 0; action < kActionCount; ++action) {
        const std::uint8_t button = input.joystickButton[action];
        // Negative bindings are 128 or more as bytes and are skipped here too, so this loop does
        // not undo the joyDown flag the axis has just set. It also keeps the shift below the 32
        // bits of buttonStates.
        if (button >= kJoystickButtonCount)
            continue;
        const bool down = (buttonStates >> button) & 1u;
        if (down && !input.joyDown[action]) {
            input.joyDown[action] = true;
            goDown(input, action, change);
        } else if (!down && input.joyDown[action]) {
            input.joyDown[action] = false;
            goUp(input, action, sustainedFrets, change);
        }
    }
    return change;
}

AxisChanges applyAxisMotion(ActionInput& input, int axis, int value, std::uint8_t sustainedFrets)
{
    AxisChanges changes;
    ActionChange change;
    // Releases take the first pass and presses the second. With strum 1 on the negative end and
    // strum 2 on the positive end, a jump from -32768 to 32767 lists strum 1 going up, then strum
    // 2 going down.
    for (const bool goingDown : {false, true}) {
        for (int action = 0; action < kActionCount; ++action) {
            const std::uint8_t direction = input.axisBinding[action];
            if (direction == kNoAxisDirection || boundAxis(direction) != unsigned(axis))
                continue;
            // How far the axis stands towards the bound end.
            const int reach = boundTowardsPositive(direction) ? value : -value;
            // A reach of 16385 presses and 12287 releases; anything from 12288 to 16384 leaves the
            // action as it was. For a negative binding, a value of -20000 is a reach of 20000 and
            // presses.
            if (goingDown && !input.axisDown[action] && reach > kAxisDirectionPress) {
                input.axisDown[action] = true;
                goDown(input, action, change);
                // An action has one reach per call, which cannot be above the press limit and
                // below the release limit at once, so it is listed at most once and the array
                // cannot overflow.
                changes.actions[changes.count++] = action;
            } else if (!goingDown && input.axisDown[action] && reach < kAxisDirectionRelease) {
                input.axisDown[action] = false;
                goUp(input, action, sustainedFrets, change);
                changes.actions[changes.count++] = action;
            }
        }
    }
    changes.heldChanged = change.heldChanged;
    return changes;
}

} // namespace fbz
