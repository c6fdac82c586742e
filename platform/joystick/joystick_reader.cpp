/*
 * Opens joystick devices without blocking, cuts what they send into fixed-size records and passes
 * each resulting change to the caller's sink. openDevices and adopt fill joysticks_; poll then
 * walks it once per call, and readRecords applies each record to the joystick's state before the
 * sink sees it. Entries are never erased: disconnect closes the descriptor and sets it to -1, so
 * the indices handed to the sink keep their meaning.
 */
#include "platform/joystick/joystick_reader.h"

#include <fcntl.h>
#include <linux/joystick.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace fbz
{
namespace
{

// /dev/input/js0 to js15: more joysticks than players.
constexpr int kDeviceSlots = 16;
// Records read at once, and reads per device and poll: a device that never stops sending
// cannot hold the frame.
constexpr std::size_t kRecordsPerRead = 64;
constexpr int kReadsPerPoll = 16;

std::string deviceName(int descriptor, const std::string& path)
{
    // The ioctl gets one byte less than the array holds, so the last byte stays zero and even the
    // longest name is terminated.
    char name[128] = {};
    if (ioctl(descriptor, JSIOCGNAME(sizeof(name) - 1), name) < 0)
        return path;
    return name;
}

} // namespace

JoystickReader::~JoystickReader()
{
    for (Joystick& joystick : joysticks_) {
        if (joystick.descriptor >= 0)
            close(joystick.descriptor);
    }
}

std::size_t JoystickReader::openDevices()
{
    std::size_t opened = 0;
    for (int slot = 0; slot < kDeviceSlots; ++slot) {
        const std::string path = "/dev/input/js" + std::to_string(slot);
        const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // With only js0 and js2 present, a fresh reader numbers them 0 and 1, so an index is no
        // device number.
        if (descriptor < 0)
            continue;
        adopt(descriptor, deviceName(descriptor, path));
        ++opened;
    }
    return opened;
}

void JoystickReader::adopt(int descriptor, const std::string& name)
{
    const int flags = fcntl(descriptor, F_GETFL);
    if (flags >= 0)
        fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    Joystick joystick;
    joystick.descriptor = descriptor;
    joystick.name = name;
    unsigned char buttons = 0;
    // A pipe does not know this request, so buttons stays 0 for it.
    if (ioctl(descriptor, JSIOCGBUTTONS, &buttons) == 0)
        joystick.buttons = buttons;
    joysticks_.push_back(joystick);
}

void JoystickReader::poll(const Sink& sink)
{
    for (std::size_t index = 0; index < joysticks_.size(); ++index) {
        if (joysticks_[index].descriptor >= 0)
            readRecords(index, sink);
    }
}

void JoystickReader::readRecords(std::size_t index, const Sink& sink)
{
    unsigned char buffer[kRecordsPerRead * sizeof(JoystickRecord)];
    for (int reads = 0; reads < kReadsPerPoll; ++reads) {
        // This reference is held while sink runs, so a sink must not call adopt: a growing
        // joysticks_ would move the entries.
        Joystick& joystick = joysticks_[index];
        std::memcpy(buffer, joystick.partial, joystick.partialBytes);
        // There is always room left, since partialBytes is below the size of one record; so 0
        // means the end of the stream, not a full buffer.
        const ssize_t got = read(joystick.descriptor, buffer + joystick.partialBytes,
                                 sizeof(buffer) - joystick.partialBytes);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            disconnect(index, got == 0 ? "it closed" : std::strerror(errno), sink);
            return;
        }
        const std::size_t bytes = joystick.partialBytes + static_cast<std::size_t>(got);
        // With 3 bytes kept and 18 read, the 21 bytes hold two records of 8; the 5 left over go to
        // partial for the next read.
        const std::size_t whole = bytes / sizeof(JoystickRecord) * sizeof(JoystickRecord);
        for (std::size_t at = 0; at < whole; at += sizeof(JoystickRecord)) {
            JoystickRecord record;
            std::memcpy(&record, buffer + at, sizeof(record));
            const JoystickRecordEffect effect = applyJoystickRecord(joystick.state, record);
            if (effect.change != JoystickChange::None && sink)
                sink(index, joystick.state, effect);
        }
        joystick.partialBytes = bytes - whole;
        std::memcpy(joystick.partial, buffer + whole, joystick.partialBytes);
    }
}

// Whatever was held on a device that went away is let go, so no fret or strum stays down.
void JoystickReader::disconnect(std::size_t index, const char* why, const Sink& sink)
{
    Joystick& joystick = joysticks_[index];
    std::fprintf(stderr, "Joystick %zu (%s) is gone: %s\n", index, joystick.name.c_str(), why);
    close(joystick.descriptor);
    joystick.descriptor = -1;
    JoystickState& state = joystick.state;
    // Each bit is cleared before its own sink call: with buttons 0 and 2 down, the sink sees 0b100
    // and then 0. These changes are not flagged initial, so postJoystickEvents also posts the
    // axes' return to rest.
    for (int button = 0; button < kJoystickButtonLimit; ++button) {
        if (state.buttons & (1u << button)) {
            state.buttons &= ~(1u << button);
            if (sink)
                sink(index, state,
                     {JoystickChange::Button, false, static_cast<std::uint8_t>(button)});
        }
    }
    for (int axis = 0; axis < kJoystickAxisLimit; ++axis) {
        if (state.axes[axis] != 0) {
            state.axes[axis] = 0;
            if (sink)
                sink(index, state, {JoystickChange::Axis, false, static_cast<std::uint8_t>(axis)});
        }
    }
}

bool JoystickReader::connected(std::size_t joystick) const
{
    return joystick < joysticks_.size() && joysticks_[joystick].descriptor >= 0;
}

std::uint32_t JoystickReader::buttonCount(std::size_t joystick) const
{
    return joystick < joysticks_.size() ? joysticks_[joystick].buttons : 0;
}

const std::string& JoystickReader::name(std::size_t joystick) const
{
    // Unlike connected and buttonCount, this throws std::out_of_range for an unknown index.
    return joysticks_.at(joystick).name;
}

} // namespace fbz
