#pragma once
// Reads the joysticks attached at start-up through the Linux joystick API. The engine's own
// reader reports six axes and drops hats, while guitar controllers put their strum bar on a
// hat's vertical axis; this one reports every axis. Main thread only.
#include "platform/joystick/joystick_records.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace fbz
{

class JoystickReader
{
  public:
    // joystick: index in the order the devices were added.
    using Sink = std::function<void(std::size_t joystick, const JoystickState& state,
                                    const JoystickRecordEffect& effect)>;

    JoystickReader() = default;
    ~JoystickReader();
    JoystickReader(const JoystickReader&) = delete;
    JoystickReader& operator=(const JoystickReader&) = delete;

    // Opens every /dev/input/jsN that can be read; returns how many opened.
    std::size_t openDevices();

    // Takes over an open descriptor that yields joystick records (a device, or a pipe), and
    // makes it non-blocking.
    void adopt(int descriptor, const std::string& name);

    // Reads what every joystick has sent since the last call and hands each change to sink,
    // in the order it came. A device that ends or fails is closed with one line on standard
    // error, its buttons and axes are let go (sink sees them return to rest) and it is read no
    // more.
    void poll(const Sink& sink);

    std::size_t count() const { return joysticks_.size(); }
    bool connected(std::size_t joystick) const;
    std::uint32_t buttonCount(std::size_t joystick) const;
    const std::string& name(std::size_t joystick) const;

  private:
    struct Joystick {
        int descriptor = -1;
        std::string name;
        std::uint32_t buttons = 0; // as the device tells, 0 when it cannot
        JoystickState state;
        unsigned char partial[sizeof(JoystickRecord)] = {}; // a record cut by the last read
        std::size_t partialBytes = 0;
    };

    void readRecords(std::size_t index, const Sink& sink);
    void disconnect(std::size_t index, const char* why, const Sink& sink);

    std::vector<Joystick> joysticks_;
};

} // namespace fbz
