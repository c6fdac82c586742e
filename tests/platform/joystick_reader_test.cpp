// The joystick reader on records written into a pipe, as the Linux joystick API sends them:
// buttons, axes and hats, the state reported at opening, records cut between reads, and a
// device that goes away.
#include "platform/joystick/joystick_reader.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace fbz
{
namespace
{

// One callback of reader.poll() as plain values, so that a whole poll can be compared with an
// expected list. Bit n of `buttons` stands for button n.
struct Seen {
    std::size_t joystick;
    JoystickChange change;
    bool initial;
    int number;
    std::uint32_t buttons;
    int value; // of the changed axis
};

bool operator==(const Seen& a, const Seen& b)
{
    return a.joystick == b.joystick && a.change == b.change && a.initial == b.initial &&
           a.number == b.number && a.buttons == b.buttons && a.value == b.value;
}

// GoogleTest finds this operator by argument-dependent lookup and prints failed comparisons with
// it.
std::ostream& operator<<(std::ostream& out, const Seen& s)
{
    return out << "{joystick " << s.joystick << " change " << int(s.change) << " initial "
               << s.initial << " number " << s.number << " buttons " << s.buttons << " value "
               << s.value << "}";
}

// The parameters are not in the order of the fields: type and number come first here but last in
// the record, after the value.
JoystickRecord record(std::uint8_t type, std::uint8_t number, std::int16_t value)
{
    return {1234, value, type, number};
}

// The reader gets the read end of a pipe as joystick 0, and the tests play the device by writing
// to the other end.
class JoystickPipe : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(pipe(ends_), 0);
        reader.adopt(ends_[0], "test pad");
    }
    // Only the write end is closed here, since the read end was handed to the reader. A value of
    // -1 means closeDevice() has closed it already; closing the number twice could hit a
    // descriptor opened since.
    void TearDown() override
    {
        if (ends_[1] >= 0)
            close(ends_[1]);
    }
    void send(const std::vector<JoystickRecord>& records)
    {
        sendBytes(records.data(), records.size() * sizeof(JoystickRecord));
    }
    void sendBytes(const void* bytes, std::size_t size)
    {
        // Nobody reads while this thread writes, so a batch larger than the pipe's buffer would
        // block here for good.
        ASSERT_EQ(write(ends_[1], bytes, size), static_cast<ssize_t>(size));
    }
    // With the last write end closed, the reader gets an end of file once it has read the bytes
    // still in the pipe.
    void closeDevice()
    {
        close(ends_[1]);
        ends_[1] = -1;
    }
    std::vector<Seen> poll()
    {
        std::vector<Seen> seen;
        reader.poll([&seen](std::size_t joystick, const JoystickState& state,
                            const JoystickRecordEffect& effect) {
            // For a button change the number is a button's and no index into axes, so the value
            // stays 0.
            const int value = effect.change == JoystickChange::Axis ? state.axes[effect.number] : 0;
            seen.push_back(
                {joystick, effect.change, effect.initial, effect.number, state.buttons, value});
        });
        return seen;
    }

    JoystickReader reader;
    int ends_[2] = {-1, -1};
};

constexpr std::uint8_t kButton = kJoystickButtonRecord;
constexpr std::uint8_t kAxis = kJoystickAxisRecord;
constexpr std::uint8_t kInitial = kJoystickInitialFlag;
constexpr auto kButtonChange = JoystickChange::Button;
constexpr auto kAxisChange = JoystickChange::Axis;

TEST_F(JoystickPipe, ButtonsAndAxesAreReportedInTheOrderTheyCame)
{
    send({record(kButton | kInitial, 0, 0), record(kAxis | kInitial, 7, 0), record(kButton, 3, 1),
          record(kAxis, 7, -32767), record(kAxis, 7, 0), record(kButton, 3, 0)});
    // Each entry holds the state right after its own record, not the state at the end of the
    // batch. The mask is 1u << 3 = 8 from the press of button 3 until its release, while axis 7
    // goes to -32767 and back to 0 in between.
    const std::vector<Seen> expected = {
        {0, kButtonChange, true, 0, 0, 0},        {0, kAxisChange, true, 7, 0, 0},
        {0, kButtonChange, false, 3, 1u << 3, 0}, {0, kAxisChange, false, 7, 1u << 3, -32767},
        {0, kAxisChange, false, 7, 1u << 3, 0},   {0, kButtonChange, false, 3, 0, 0},
    };
    EXPECT_EQ(poll(), expected);
    EXPECT_TRUE(poll().empty()) << "nothing new";
    EXPECT_TRUE(reader.connected(0));
}

TEST_F(JoystickPipe, RecordsBeyondTheLimitsOrOfUnknownTypesChangeNothing)
{
    // Numbers start at 0, so each limit is the first number out of range and the limit minus 1 the
    // last one inside. Of these seven records only the last may reach the callback, and the button
    // mask has to stay 0.
    send({record(kButton, kJoystickButtonLimit, 1), record(kButton, 255, 1),
          record(kAxis, kJoystickAxisLimit, 5), record(kAxis, 255, 5), record(0x04, 1, 1),
          record(0, 0, 1), record(kAxis, kJoystickAxisLimit - 1, 77)});
    const std::vector<Seen> expected = {{0, kAxisChange, false, kJoystickAxisLimit - 1, 0, 77}};
    EXPECT_EQ(poll(), expected);
}

TEST_F(JoystickPipe, ARecordCutBetweenTwoReadsIsJoinedAgain)
{
    const JoystickRecord hat = record(kAxis, 7, 32767);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&hat);
    // Three bytes are less than a record. The reader has to keep them over the first poll() and
    // put the rest behind them; dropping them would shift the start of each later record.
    sendBytes(bytes, 3);
    EXPECT_TRUE(poll().empty());
    sendBytes(bytes + 3, sizeof(hat) - 3);
    const std::vector<Seen> expected = {{0, kAxisChange, false, 7, 0, 32767}};
    EXPECT_EQ(poll(), expected);
}

TEST_F(JoystickPipe, ManyRecordsAtOnceAreAllRead)
{
    std::vector<JoystickRecord> records;
    for (int i = 0; i < 300; ++i)
        records.push_back(record(kAxis, 0, static_cast<std::int16_t>(i)));
    send(records);
    const std::vector<Seen> seen = poll();
    // The values run from 0 to 299, so the count and the last value together show that one poll()
    // empties the pipe, however many reads that takes.
    ASSERT_EQ(seen.size(), records.size());
    EXPECT_EQ(seen.back().value, 299);
}

TEST_F(JoystickPipe, ADeviceThatGoesAwayLetsGoOfWhatWasHeldAndIsReadNoMore)
{
    send({record(kButton, 5, 1), record(kAxis, 7, 32767)});
    // Takes in the press and the axis position, so that the reader has something to let go of when
    // the device closes.
    poll();
    closeDevice();
    testing::internal::CaptureStderr();
    // No records were sent for these two changes: the reader makes them itself at the end of the
    // stream. Button 5 comes up, leaving an empty mask, and axis 7 returns to 0, neither marked as
    // initial.
    const std::vector<Seen> expected = {{0, kButtonChange, false, 5, 0, 0},
                                        {0, kAxisChange, false, 7, 0, 0}};
    EXPECT_EQ(poll(), expected);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Joystick 0 (test pad) is gone: it closed\n");
    EXPECT_FALSE(reader.connected(0));
    // GetCapturedStderr() ended the first capture, so a second one is needed to show that later
    // polls print nothing.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(poll().empty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "said once";
}

TEST_F(JoystickPipe, ADescriptorThatFailsToReadIsDropped)
{
    // A write-only descriptor stands for a device whose reads fail.
    int other[2];
    ASSERT_EQ(pipe(other), 0);
    // Joysticks are numbered in the order they are adopted: the fixture's pipe is 0 and this one
    // is 1.
    reader.adopt(other[1], "broken pad");
    testing::internal::CaptureStderr();
    poll();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("Joystick 1 (broken pad) is gone"), std::string::npos) << said;
    EXPECT_FALSE(reader.connected(1));
    EXPECT_TRUE(reader.connected(0)) << "the other joystick is still read";
    close(other[0]);
}

TEST_F(JoystickPipe, TwoJoysticksAreKeptApart)
{
    int other[2];
    ASSERT_EQ(pipe(other), 0);
    reader.adopt(other[0], "second pad");
    send({record(kButton, 1, 1)});
    const JoystickRecord axis = record(kAxis, 2, -100);
    ASSERT_EQ(write(other[1], &axis, sizeof(axis)), static_cast<ssize_t>(sizeof(axis)));
    // The masks are separate: button 1 held on joystick 0 gives 1u << 1 = 2 there and leaves the
    // mask of joystick 1 at 0.
    const std::vector<Seen> expected = {{0, kButtonChange, false, 1, 1u << 1, 0},
                                        {1, kAxisChange, false, 2, 0, -100}};
    EXPECT_EQ(poll(), expected);
    EXPECT_EQ(reader.buttonCount(1), 0u) << "a pipe cannot tell its buttons";
    close(other[1]);
}

TEST(JoystickDevices, NoDeviceIsNoError)
{
    // Whatever the machine has attached: opening never fails and the count matches.
    JoystickReader reader;
    EXPECT_EQ(reader.openDevices(), reader.count());
    // count() is one past the last index, so this asks about a joystick that does not exist and
    // has to get 0.
    EXPECT_EQ(reader.buttonCount(reader.count()), 0u);
}

} // namespace
} // namespace fbz
