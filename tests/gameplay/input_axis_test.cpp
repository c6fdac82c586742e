// Play with a guitar controller whose strum bar is a hat: joystick records written into a
// pipe go through the game's joystick reader and the device's event queue to the in-game
// receiver, as they would from /dev/input/js0.
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/note.h"
#include "persistence/game_settings.h"
#include "platform/joystick/joystick_events.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace fbz
{
namespace
{

using test::PlayHarness;

constexpr std::uint8_t kButton = kJoystickButtonRecord;
constexpr std::uint8_t kAxis = kJoystickAxisRecord;
constexpr std::uint8_t kInitial = kJoystickInitialFlag;
constexpr std::uint8_t kHatY = 7;

class HatStrum : public ::testing::Test
{
  protected:
    // Leaving a match plays no part in these tests, so the callback does nothing.
    HatStrum() : receiver(harness.screen, harness.song, harness.match, [] {})
    {
        stage = &harness.addLocalStage(0);
        setDefaults(settings);
        harness.device->setEventReceiver(&receiver);
        // The read end goes to the reader; the test keeps the write end and closes only that.
        if (pipe(ends_) == 0)
            reader.adopt(ends_[0], "guitar");
    }
    ~HatStrum() override
    {
        // The receiver is declared after the harness and so destroyed before it. The device must
        // drop its pointer first.
        harness.device->setEventReceiver(nullptr);
        close(ends_[1]);
    }
    void bindHat()
    {
        settings.joystickAxes[kStrum1] = axisDirection(kHatY, false);
        settings.joystickAxes[kStrum2] = axisDirection(kHatY, true);
        receiver.applyBindings(settings);
    }
    // The records, then one frame's reading of them.
    void send(const std::vector<JoystickRecord>& records)
    {
        const auto size = static_cast<ssize_t>(records.size() * sizeof(JoystickRecord));
        // A short write would leave part of a record in the pipe, and the reader would see
        // something other than what the test meant.
        ASSERT_EQ(write(ends_[1], records.data(), static_cast<std::size_t>(size)), size);
        postJoystickEvents(*harness.device, reader);
    }
    static JoystickRecord axis(std::uint8_t number, std::int16_t value, std::uint8_t flag = 0)
    {
        return {0, value, static_cast<std::uint8_t>(kAxis | flag), number};
    }
    static JoystickRecord button(std::uint8_t number, bool down)
    {
        return {0, static_cast<std::int16_t>(down ? 1 : 0), kButton, number};
    }
    void place(int fret)
    {
        Note* note = releaseNote(*stage, fret, false, 0, 5.0, 1.75, 0.0);
        irr::core::vector3df position = note->getPosition();
        // Puts the note at the strike line by hand, so no song time has to pass.
        position.Z = -300.0f;
        note->setPosition(position);
    }
    // Every judged strum, hit or miss, adds one score report, so their number counts strums even
    // with no note placed.
    std::size_t strums() const { return harness.match.scoreReports.size(); }

    PlayHarness harness;
    InGameEventReceiver receiver;
    JoystickReader reader;
    GameSettings settings;
    Stage* stage = nullptr;
    int ends_[2] = {-1, -1};
};

TEST_F(HatStrum, EachPushOfTheBarStrumsOnceAndItsReturnReArms)
{
    bindHat();
    send({axis(kHatY, 32767)});
    EXPECT_EQ(strums(), 1u) << "down";
    EXPECT_EQ(receiver.input.held[kStrum2], 1);
    send({axis(kHatY, 0)});
    EXPECT_EQ(receiver.input.held[kStrum2], 0);
    send({axis(kHatY, -32767)});
    EXPECT_EQ(strums(), 2u) << "up";
    // The first 0 lets go of strum 1. The bar then goes down and returns before the next frame,
    // which works only if each record is handled in turn and not just the last position.
    send({axis(kHatY, 0), axis(kHatY, 32767), axis(kHatY, 0)});
    EXPECT_EQ(strums(), 3u) << "a push and its return within one frame still strum";
}

TEST_F(HatStrum, AStrumOnTheHatHitsTheHeldFrets)
{
    bindHat();
    place(0);
    place(1);
    // The frets go down in a reading of their own, before the strum. Two notes struck together
    // count as one hit.
    send({button(0, true), button(1, true)});
    send({axis(kHatY, 32767)});
    EXPECT_EQ(int{stage->highway.score.hits}, 1);
    EXPECT_EQ(int{stage->highway.score.streak}, 1);
}

TEST_F(HatStrum, ARestingOrJitteringAxisNeverStrums)
{
    bindHat();
    // The positive end of axis 2 would be a press of fret 1, so the trigger resting at 32767 is a
    // real test of the initial flag.
    settings.joystickAxes[kFret1] = axisDirection(2, true);
    receiver.applyBindings(settings);
    // A trigger on axis 2 that rests at its far end, and a hat at rest.
    send({axis(2, 32767, kInitial), axis(kHatY, 0, kInitial)});
    std::vector<JoystickRecord> jitter;
    // 9000 to either side stays below the press level of 16384.
    for (int i = 0; i < 40; ++i)
        jitter.push_back(axis(kHatY, static_cast<std::int16_t>(i % 2 ? 9000 : -9000)));
    send(jitter);
    EXPECT_EQ(strums(), 0u);
    EXPECT_EQ(receiver.input.held[kFret1], 0) << "a resting trigger is no press";
    // About half way, after one push: only the push strums.
    jitter.clear();
    // 18000 presses at once, and 14000 is above the release level of 12288, so 40 records make one
    // strum.
    for (int i = 0; i < 40; ++i)
        jitter.push_back(axis(kHatY, static_cast<std::int16_t>(i % 2 ? 14000 : 18000)));
    send(jitter);
    EXPECT_EQ(strums(), 1u);
}

// bindHat is not called, so axis 7 has no action. Axis 1 still works by its own threshold: -20000
// is beyond 10000 and strums, and 0 releases.
TEST_F(HatStrum, WithoutAxisDirectionsTheHatDoesNothingAndAxis1StrumsAsBefore)
{
    receiver.applyBindings(settings); // the defaults: strum 2 on axis 1
    testing::internal::CaptureStdout();
    send({axis(kHatY, 32767), axis(kHatY, 0)});
    EXPECT_EQ(strums(), 0u);
    send({axis(1, -20000)});
    EXPECT_EQ(strums(), 1u);
    send({axis(1, 0)});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "pressed -20000\nreleased 0\n");
}

TEST_F(HatStrum, AGuitarThatGoesAwayLetsGoOfItsFrets)
{
    bindHat();
    send({button(0, true)});
    EXPECT_TRUE(receiver.input.held[kFret1]);
    close(ends_[1]);
    // Closing the only write end makes the reader see the end of the stream. The -1 keeps the
    // destructor from closing a descriptor number that may have been given out again.
    ends_[1] = -1;
    testing::internal::CaptureStderr();
    postJoystickEvents(*harness.device, reader);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(receiver.input.held[kFret1]);
}

} // namespace
} // namespace fbz
