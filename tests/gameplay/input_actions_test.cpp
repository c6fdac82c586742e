#include "gameplay/action_input.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

constexpr std::uint8_t kF1 = 0x70, kF3 = 0x72, kReturn = 0x0D, kEscape = 0x1B;
constexpr std::uint8_t kNoSustain = 0;

TEST(InputKeys, KeyRepeatOfAHeldFretGivesOnePress)
{
    ActionInput input;
    ActionChange first = applyKeyEvent(input, kF1, true, kNoSustain);
    EXPECT_EQ(first.lastAction, kFret1);
    EXPECT_EQ(first.heldChanged, 1u);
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
    EXPECT_EQ(applyKeyEvent(input, 'Q', true, kNoSustain).lastAction, -1);
    EXPECT_EQ(applyKeyEvent(input, 'Q', false, kNoSustain).lastAction, -1);
}

TEST(InputKeys, OneKeyBoundTwiceMovesBothActionsAndActsOnTheLast)
{
    ActionInput input;
    const std::uint8_t keys[kActionCount] = {kF1, 0x71, 0x72, 0x73, 0x74, kF1, 0x10, kEscape};
    const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 8, 9};
    applyBindings(input, keys, pads);
    ActionChange change = applyKeyEvent(input, kF1, true, kNoSustain);
    EXPECT_EQ(change.lastAction, kStrum1);
    EXPECT_EQ(change.heldChanged, (1u << kFret1) | (1u << kStrum1));
}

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
    applyKeyEvent(input, kReturn, true, kNoSustain);
    applyKeyEvent(input, kReturn, false, kNoSustain);
    EXPECT_EQ(input.released[kFret1], 0);
}

TEST(InputBindings, LastNegativeJoystickByteIsTheAxisBinding)
{
    const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
    struct Case {
        std::uint8_t pads[kActionCount];
        int axisAction;
        int axisNumber;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 7, 0xFE, 9}, kStrum2, 1},
        {{0, 1, 2, 3, 4, 7, 8, 9}, -1, 0},
        {{0xFF, 1, 2, 3, 4, 0xFD, 8, 9}, kStrum1, 2},
        {{0, 1, 2, 3, 4, 7, 0x80, 9}, kStrum2, 127},
    };
    for (const Case& c : cases) {
        ActionInput input;
        applyBindings(input, keys, c.pads);
        EXPECT_EQ(input.axisAction, c.axisAction);
        EXPECT_EQ(input.axisNumber, c.axisNumber);
    }
}

class InputAxis : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
        const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0xFE, 9};
        applyBindings(input, keys, pads);
    }
    ActionChange moveAxis1(std::int16_t value)
    {
        std::int16_t axes[6] = {0, value, 0, 0, 0, 0};
        return applyJoystickEvent(input, 0, axes, 6, kNoSustain);
    }
    ActionInput input;
};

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
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pressed -20000\nreleased 9999\npressed 12000\n");
}

TEST_F(InputAxis, AxisNumberBeyondTheEngineAxesBindsNothing)
{
    const std::uint8_t keys[kActionCount] = {0x70, 0x71, 0x72, 0x73, 0x74, 0x0D, 0x10, 0x1B};
    const std::uint8_t pads[kActionCount] = {0, 1, 2, 3, 4, 7, 0x80, 9};
    applyBindings(input, keys, pads);
    EXPECT_EQ(moveAxis1(-32768).lastAction, -1);
}

TEST_F(InputAxis, ButtonsFollowTheAxisAndShareTheHeldFlags)
{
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
    change = applyJoystickEvent(input, 1u << 0, axes, 6, kNoSustain);
    EXPECT_EQ(change.lastAction, kFret1 + 2);
    EXPECT_EQ(input.released[kFret1], 1) << "pull-off from the joystick's fret 3";
}

} // namespace
} // namespace fbz
