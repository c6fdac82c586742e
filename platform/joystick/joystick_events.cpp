/*
 * Turns the state changes that JoystickReader finds into Irrlicht events and posts them to the
 * device. postJoystickEvents polls the reader and, inside the sink, builds a full joystick report,
 * an axis motion or both from the state as it stands right after that one record. axisMotionEvent
 * and readAxisMotion are the two halves of one bit layout, so a change to the shifts or masks has
 * to suit both.
 */
#include "platform/joystick/joystick_events.h"

namespace fbz
{
namespace
{

// The second user datum of an axis motion: joystick in bits 24-31, axis in bits 16-23, the
// value as 16 bits below.
constexpr int kJoystickShift = 24;
constexpr int kAxisShift = 16;
constexpr std::uint32_t kByteMask = 0xFF;
constexpr std::uint32_t kValueMask = 0xFFFF;
// The engine's report for a joystick without a hat.
constexpr irr::u16 kCentredPov = 65535;

} // namespace

irr::SEvent axisMotionEvent(const AxisMotion& motion)
{
    irr::SEvent event;
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = kJoystickAxisMoved;
    // Joystick 1, axis 17, value -32767 gives 0x01118001. The value goes through uint16_t first,
    // or the sign bits of a negative one would overwrite the axis and joystick.
    const std::uint32_t packed = std::uint32_t{motion.joystick} << kJoystickShift |
                                 std::uint32_t{motion.axis} << kAxisShift |
                                 (static_cast<std::uint16_t>(motion.value) & kValueMask);
    event.UserEvent.UserData2 = static_cast<irr::s32>(packed);
    return event;
}

bool readAxisMotion(const irr::SEvent& event, AxisMotion& motion)
{
    // On false, motion keeps what it held.
    if (event.EventType != irr::EET_USER_EVENT || event.UserEvent.UserData1 != kJoystickAxisMoved)
        return false;
    const auto packed = static_cast<std::uint32_t>(event.UserEvent.UserData2);
    motion.joystick = static_cast<std::uint8_t>(packed >> kJoystickShift & kByteMask);
    motion.axis = static_cast<std::uint8_t>(packed >> kAxisShift & kByteMask);
    motion.value = static_cast<std::int16_t>(static_cast<std::uint16_t>(packed & kValueMask));
    return true;
}

irr::SEvent joystickReport(std::uint8_t joystick, const JoystickState& state)
{
    irr::SEvent event;
    event.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
    event.JoystickEvent.ButtonStates = state.buttons;
    for (int axis = 0; axis < irr::SEvent::SJoystickEvent::NUMBER_OF_AXES; ++axis)
        event.JoystickEvent.Axis[axis] = state.axes[axis];
    event.JoystickEvent.POV = kCentredPov;
    event.JoystickEvent.Joystick = joystick;
    return event;
}

void postJoystickEvents(irr::IrrlichtDevice& device, JoystickReader& reader)
{
    reader.poll([&device](std::size_t joystick, const JoystickState& state,
                          const JoystickRecordEffect& effect) {
        const auto index = static_cast<std::uint8_t>(joystick);
        // Axis 2 moving gives a report and then an axis motion, axis 17 only a motion; with the
        // initial flag, axis 2 gives only the report and axis 17 nothing.
        const bool reported = effect.change == JoystickChange::Button ||
                              effect.number < irr::SEvent::SJoystickEvent::NUMBER_OF_AXES;
        if (reported)
            device.postEventFromUser(joystickReport(index, state));
        if (effect.change == JoystickChange::Axis && !effect.initial)
            device.postEventFromUser(
                axisMotionEvent({index, effect.number, state.axes[effect.number]}));
    });
}

} // namespace fbz
