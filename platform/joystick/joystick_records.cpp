/*
 * Folds one joystick record into the running state and tells the caller what it touched. A record
 * that repeats the value already held still counts as a change.
 */
#include "platform/joystick/joystick_records.h"

#include <linux/joystick.h>

#include <cstddef>

namespace fbz
{

// The reader fills JoystickRecord by copying raw bytes from the device, so its layout must match
// js_event.
static_assert(sizeof(JoystickRecord) == sizeof(js_event));
static_assert(offsetof(JoystickRecord, value) == offsetof(js_event, value));
static_assert(offsetof(JoystickRecord, type) == offsetof(js_event, type));
static_assert(offsetof(JoystickRecord, number) == offsetof(js_event, number));
static_assert(kJoystickButtonRecord == JS_EVENT_BUTTON && kJoystickAxisRecord == JS_EVENT_AXIS &&
              kJoystickInitialFlag == JS_EVENT_INIT);

JoystickRecordEffect applyJoystickRecord(JoystickState& state, const JoystickRecord& record)
{
    JoystickRecordEffect effect;
    effect.initial = (record.type & kJoystickInitialFlag) != 0;
    effect.number = record.number;
    // 0x81, a button record of the opening state, becomes 0x01 here, so initial records are
    // applied like later ones.
    switch (record.type & ~kJoystickInitialFlag) {
    case kJoystickButtonRecord:
        // Shifting a 32-bit value by 32 or more is undefined, so higher numbers stop here with
        // change still None.
        if (record.number >= kJoystickButtonLimit)
            break;
        if (record.value != 0)
            state.buttons |= 1u << record.number;
        else
            state.buttons &= ~(1u << record.number);
        effect.change = JoystickChange::Button;
        break;
    case kJoystickAxisRecord:
        if (record.number >= kJoystickAxisLimit)
            break;
        state.axes[record.number] = record.value;
        effect.change = JoystickChange::Axis;
        break;
    default:
        break;
    }
    return effect;
}

} // namespace fbz
