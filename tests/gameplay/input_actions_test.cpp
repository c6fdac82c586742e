/*
 * Feeds key events, joystick states and single axis motions straight into an ActionInput, with no
 * window or device, and checks the flags they leave. Each call returns what it changed, with -1 or
 * an empty list when nothing did, while the pressed, released and held flags stay in the input for
 * the next call. The steps inside a test therefore build on each other and cannot be reordered.
 * Bindings are either those of a fresh ActionInput or set with applyBindings from three tables:
 * keys, joystick bytes and axis directions.
 */
#include "persistence/action_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace fbz
{
namespace
{

// Virtual-key codes. Tests that never call applyBindings count on a fresh ActionInput having F1
// and F3 on frets 1 and 3, and Return on a strum.
constexpr std::uint8_t kF1 = 0x70, kF3 = 0x72, kReturn = 0x0D, kEscape = 0x1B;
// The last argument of the event functions is a bit mask of frets that are sustaining a note; zero
// means none is.
constexpr std::uint8_t kNoSustain = 0;
// One entry per action, for tests in which no action is bound to a direction of an axis.
constexpr std::uint8_t kNoAxes[kActionCount] = {
    kNoAxisDirection, kNoAxisDirection, kNoAxisDirection, kNoAxisDirection,
    kNoAxisDirection, kNoAxisDirection, kNoAxisDirection, kNoAxisDirection};

TEST(InputKeys, KeyRepeatOfAHeldFretGivesOnePress)
{
    ActionInput input;
    ActionChange first = applyKeyEvent(input, kF1, true, kNoSustain);
    EXPECT_EQ(first.lastAction, kFret1);
    // heldChanged has one bit per action; fret 1 is action 0, so its bit is 1.
    EXPECT_EQ(first.heldChanged, 1u);
    // Held and pressed are separate: clearing the press leaves the fret held, and this is how the
    // loop below can tell a repeat from a new press.
    input.pressed[kFret1] = 0; // the fret judgement consumes the press
    for (int repeat = 0; repeat < 5; ++repeat) {
        ActionChange again = applyKeyEvent(input, kF1, true, kNoSustain);
        EXPECT_EQ(again.lastAction, -1);
    }
    EXPECT_EQ(input.pressed[kFret1], 0) << "a repeat is not a new press";
    EXPECT_EQ(input.held[kFret1], 1);

    ActionChange up = applyKeyEvent(input, kF1, false, kNoSustain);
    EXPECT_EQ(up.lastAction, kFret1);
    EXPECT_EQ(input.held[kFret1], 0);
    EXPECT_EQ(input.released[kFret1], 1);
    EXPECT_EQ(applyKeyEvent(input, kF1, false, kNoSustain).lastAction, -1)
        << "a second release changes nothing";
}

TEST(InputKeys, UnboundKeyChangesNothing)
{
    ActionInput input;
    // An unbound key gives -1 both going down and coming up, so the caller can tell that no action
    // was touched.
    EXPECT_EQ(applyKeyEvent(input, 'Q', true, kNoSustain).lastAction, -1);
    EXPECT_EQ(applyKeyEvent(input, 'Q', false, kNoSustain).lastAction, -1);
}

TEST(InputKeys, OneKeyBoundTwiceMovesBothActionsAndActsOnTheLast)
{
    ActionInput input;
    // F1 stands in places 0 and 5, fret 1 and strum 1. Both bits are reported, 1 + 32 = 33, but
    // lastAction can name just one, and that is the later action.
    const std::uint8_t keys[kActionCount] = {kF1, 0x71, 0x72, 0x73, 0x74, kF1, 0x10, kEscape};
    const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 8, 9};
    applyBindings(input, keys, pads, kNoAxes);
    ActionChange change = applyKeyEvent(input, kF1, true, kNoSustain);
    EXPECT_EQ(change.lastAction, kStrum1);
    EXPECT_EQ(change.heldChanged, (1u << kFret1) | (1u << kStrum1));
}

// Models a pull-off: letting go of fret 3 while fret 1 is down marks fret 1 as released too, so
// that the lower fret can be played. A fret that is sustaining a note is passed over, since a
// release would end its note.
TEST(InputKeys, ReleasingAHigherFretReleasesLowerHeldFretsWithoutSustain)
{
    struct Case {
        const char* what;
        std::uint8_t sustained;
        bool fret1Released;
    };
    const Case cases[] = {{"fret 1 sustains nothing", 0, true},
                          {"fret 1 sustains a note", 1u << kFret1, false}};
    for (const Case& c : cases) {
        ActionInput input;
        // Fret 1 goes down, then fret 3, then fret 3 comes up. Fret 2 is never down and shows that
        // only held frets are passed the release.
        applyKeyEvent(input, kF1, true, c.sustained);
        applyKeyEvent(input, kF3, true, c.sustained);
        applyKeyEvent(input, kF3, false, c.sustained);
        EXPECT_EQ(input.released[kFret1] == 1, c.fret1Released) << c.what;
        EXPECT_EQ(input.held[kFret1], 1) << "fret 1 is still held: " << c.what;
        EXPECT_EQ(input.released[kFret1 + 1], 0) << "fret 2 was not held: " << c.what;
    }
}

TEST(InputKeys, ReleasingFret1OrAStrumPassesNothingOn)
{
    ActionInput input;
    applyKeyEvent(input, kF1, true, kNoSustain);
    // The strum comes after the frets in action order, so a rule that looked only for lower held
    // actions would wrongly release fret 1 here.
    applyKeyEvent(input, kReturn, true, kNoSustain);
    applyKeyEvent(input, kReturn, false, kNoSustain);
    EXPECT_EQ(input.released[kFret1], 0);
}

// A joystick byte is read as signed, and a negative one names an axis instead of a button: axis =
// -value - 1. So 0xFE is -2 and gives axis 1, and 0x80 is -128 and gives axis 127.
TEST(InputBindings, LastNegativeJoystickByteIsTheAxisBinding)
{
    const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
    struct Case {
        std::uint8_t pads[kActionCount];
        int axisAction;
        int axisNumber;
    };
    // The third row has two negative bytes, 0xFF for axis 0 and 0xFD for axis 2; the later one
    // wins. With none, the action is -1 and the number stays 0.
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 7, 0xFE, 9}, kStrum2, 1},
        {{0, 1, 2, 3, 4, 7, 8, 9}, -1, 0},
        {{0xFF, 1, 2, 3, 4, 0xFD, 8, 9}, kStrum1, 2},
        {{0, 1, 2, 3, 4, 7, 0x80, 9}, kStrum2, 127},
    };
    for (const Case& c : cases) {
        ActionInput input;
        applyBindings(input, keys, c.pads, kNoAxes);
        EXPECT_EQ(input.axisAction, c.axisAction);
        EXPECT_EQ(input.axisNumber, c.axisNumber);
    }
}

// Strum 2 is bound to axis 1 by the byte 0xFE; the other actions keep plain buttons.
class InputAxis : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
        const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0xFE, 9};
        applyBindings(input, keys, pads, kNoAxes);
    }
    ActionChange moveAxis1(std::int16_t value)
    {
        // Only axis 1 moves and no button is down, so whatever changes comes from the axis
        // binding.
        std::int16_t axes[6] = {0, value, 0, 0, 0, 0};
        return applyJoystickEvent(input, 0, axes, 6, kNoSustain);
    }
    ActionInput input;
};

// The threshold is 10000 either way. Going beyond it strums, and only a value strictly inside it,
// such as 9999, releases and re-arms; 10000 itself does neither. Both signs count as the same
// strum.
TEST_F(InputAxis, StrumsOncePerCrossingAndReArmsInsideTheThreshold)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(moveAxis1(10000).lastAction, -1) << "exactly the threshold changes nothing";
    EXPECT_EQ(moveAxis1(-20000).lastAction, kStrum2);
    EXPECT_EQ(input.pressed[kStrum2], 1);
    EXPECT_EQ(moveAxis1(-32768).lastAction, -1) << "staying out is no new strum";
    EXPECT_EQ(moveAxis1(-10000).lastAction, -1) << "exactly the threshold does not re-arm";
    EXPECT_EQ(moveAxis1(9999).lastAction, kStrum2);
    EXPECT_EQ(input.released[kStrum2], 1);
    EXPECT_EQ(moveAxis1(12000).lastAction, kStrum2);
    // One line is printed per press or release, so the three moves that change nothing leave no
    // trace.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pressed -20000\nreleased 9999\npressed 12000\n");
}

// The byte 0x80 means axis 127, while the event carries only six. The number has to be checked
// before it is used as an index, and the old binding to axis 1 must be gone.
TEST_F(InputAxis, AxisNumberBeyondTheEngineAxesBindsNothing)
{
    const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
    const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0x80, 9};
    applyBindings(input, keys, pads, kNoAxes);
    EXPECT_EQ(moveAxis1(-32768).lastAction, -1);
}

TEST_F(InputAxis, ButtonsFollowTheAxisAndShareTheHeldFlags)
{
    // Axis 1 at 20000 is past the threshold, and buttons 0 and 2 are frets 1 and 3. The bits are 1
    // + 4 + 64 = 69. Strum 2 has the highest action number, yet fret 3 is reported last because of
    // the order of processing.
    std::int16_t axes[6] = {0, 20000, 0, 0, 0, 0};
    testing::internal::CaptureStdout();
    ActionChange change = applyJoystickEvent(input, (1u << 0) | (1u << 2), axes, 6, kNoSustain);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(change.lastAction, kFret1 + 2) << "buttons are looked at after the axis";
    EXPECT_EQ(change.heldChanged, (1u << kFret1) | (1u << 2) | (1u << kStrum2));

    // The keyboard's fret 1 going down and up does not release the joystick's state flags
    // twice: each device keeps its own down flag.
    EXPECT_EQ(applyKeyEvent(input, kF1, true, kNoSustain).lastAction, kFret1);
    EXPECT_EQ(applyJoystickEvent(input, (1u << 0) | (1u << 2), axes, 6, kNoSustain).lastAction, -1);
    // Button 2 goes up while button 0 stays down, so fret 3's release is passed on to fret 1.
    change = applyJoystickEvent(input, 1u << 0, axes, 6, kNoSustain);
    EXPECT_EQ(change.lastAction, kFret1 + 2);
    EXPECT_EQ(input.released[kFret1], 1) << "pull-off from the joystick's fret 3";
}

// A strum bar on axis 7: up is strum 1, down is strum 2.
class InputAxisDirections : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
        const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0xFE, 9};
        std::uint8_t axes[kActionCount];
        std::copy(std::begin(kNoAxes), std::end(kNoAxes), axes);
        // The flag picks the end of the axis: false is the negative end, true the positive one.
        axes[kStrum1] = axisDirection(7, false);
        axes[kStrum2] = axisDirection(7, true);
        applyBindings(input, keys, pads, axes);
    }
    // The actions the motion changed, as a list.
    std::vector<int> move(int axis, int value)
    {
        const AxisChanges changes = applyAxisMotion(input, axis, value, kNoSustain);
        // Only the first count entries of the array are filled.
        return std::vector<int>(changes.actions, changes.actions + changes.count);
    }
    ActionInput input;
};

// Two levels keep the action steady: it goes down above 16384, half of 32768, and up below 12288,
// three eighths. Between them it keeps the state it had, which is why 14000 appears twice with
// different results. All steps share one input, so their order matters.
TEST_F(InputAxisDirections, EachDirectionGoesDownPastHalfAndUpBelowThreeEighths)
{
    const struct {
        int value;
        std::vector<int> changed;
        bool strum1Held;
        bool strum2Held;
    } steps[] = {
        {16384, {}, false, false},        // exactly half is not past it
        {16385, {kStrum2}, false, true},  // down past half
        {32767, {}, false, true},         // further is no new press
        {12288, {}, false, true},         // exactly 3/8 is not below it
        {14000, {}, false, true},         // between the levels: stays down
        {12287, {kStrum2}, false, false}, // up below 3/8
        {14000, {}, false, false},        // between the levels: stays up
        {-32767, {kStrum1}, true, false}, // the other end
        {0, {kStrum1}, false, false},     // the bar at rest
    };
    for (const auto& step : steps) {
        EXPECT_EQ(move(7, step.value), step.changed) << step.value;
        EXPECT_EQ(input.held[kStrum1] == 1, step.strum1Held) << step.value;
        EXPECT_EQ(input.held[kStrum2] == 1, step.strum2Held) << step.value;
    }
}

TEST_F(InputAxisDirections, AnAxisJitteringAboutHalfPressesOnce)
{
    int presses = 0;
    move(7, 17000);
    presses += input.pressed[kStrum2];
    for (int i = 0; i < 50; ++i) {
        // Swings between 17500 and 15000. The lower value is still above 12288, so the strum never
        // comes up and count stays 0 after the first press.
        const AxisChanges changes = applyAxisMotion(input, 7, i % 2 ? 15000 : 17500, kNoSustain);
        presses += changes.count;
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(input.held[kStrum2], 1);
}

TEST_F(InputAxisDirections, AFlipFromEndToEndReleasesBeforeItPresses)
{
    move(7, -32767);
    // One motion changes both actions. The release comes first in the list, so the two strums are
    // never down together.
    EXPECT_EQ(move(7, 32767), (std::vector<int>{kStrum1, kStrum2}));
    EXPECT_EQ(input.released[kStrum1], 1);
    EXPECT_EQ(input.pressed[kStrum2], 1);
}

TEST_F(InputAxisDirections, OtherAxesAndUnboundActionsAreLeftAlone)
{
    EXPECT_TRUE(move(6, 32767).empty()) << "the hat's other axis";
    // Strum 2 also has the byte 0xFE in the joystick table. That binding is served by
    // applyJoystickEvent, so a motion of axis 1 leaves it alone here.
    EXPECT_TRUE(move(1, -32767).empty()) << "the engine axis binding of strum 2 is not a direction";
    EXPECT_EQ(input.joyDown[kStrum2], 0);
}

TEST_F(InputAxisDirections, FretsOnAnAxisPassReleasesOnLikeButtons)
{
    const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
    const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0xFE, 9};
    std::uint8_t axes[kActionCount];
    std::copy(std::begin(kNoAxes), std::end(kNoAxes), axes);
    // Fret 3 sits on the positive end of axis 9. Fret 1 is held on the keyboard, so the release
    // has to cross from one device to the other.
    axes[kFret1 + 2] = axisDirection(9, true);
    applyBindings(input, keys, pads, axes);
    applyKeyEvent(input, kF1, true, kNoSustain);
    move(9, 30000);
    EXPECT_EQ(input.held[kFret1 + 2], 1);
    move(9, 0);
    EXPECT_EQ(input.released[kFret1], 1) << "pull-off from fret 3 on the axis onto fret 1";
}

} // namespace
} // namespace fbz
