// The sound system on a machine whose audio library opens no device (the suite runs with
// ALSOFT_DRIVERS naming a backend that has none): init says so and why, and the silent
// output then plays in real time.

#include "tests/sound/sound_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

TEST(NoSoundDevice, InitFailsWithTheReasonAndLeavesNothingOpen)
{
    // Without this variable the audio library might open a real device, and init would succeed.
    ASSERT_NE(std::getenv("ALSOFT_DRIVERS"), nullptr);
    sound::System system;
    EXPECT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
              sound::kResultOutputInit);
    EXPECT_STRNE(system.outputError(), "") << "the reason is kept for the player";
    // song.ogg is never written, so the result also shows that the call is turned down for the
    // missing init and not for the file.
    sound::Sound* sound = nullptr;
    EXPECT_EQ(system.createStream("song.ogg", sound::kModeStream, &sound),
              sound::kResultUninitialized);
    EXPECT_EQ(system.update(), sound::kResultUninitialized);
}

TEST(NoSoundDevice, TheSilentOutputThenPlaysAStreamToItsEndInRealTime)
{
    TempDir dir;
    const std::string path = dir.file("guitar.ogg");
    ASSERT_TRUE(writeOgg(path, {1.5}));
    sound::System system;
    // The failing init comes first because the same object has to recover: after a change of
    // output a second init must succeed and clear the stored reason.
    ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
              sound::kResultOutputInit);
    ASSERT_EQ(system.setOutput(sound::kOutputNoSound), sound::kResultOk);
    ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate), sound::kResultOk);
    EXPECT_STREQ(system.outputError(), "");

    sound::Sound* stream = nullptr;
    ASSERT_EQ(system.createStream(path.c_str(), sound::kModeStream, &stream), sound::kResultOk);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, stream, false, &channel), sound::kResultOk);
    const Clock::time_point start = Clock::now();
    bool playing = true;
    double worstDrift = 0;
    // The five-second limit ends the loop if the stream never finishes; playing is then still true
    // and fails the check below.
    while (playing && elapsedMs(start) < 5000) {
        system.update();
        unsigned position = 0;
        channel.getPosition(&position, sound::kTimeUnitMs);
        channel.isPlaying(&playing);
        // The first 100 ms are left out while playback gets going. playing was refreshed just
        // above, so a stream that has ended is no longer compared with a clock that runs on.
        if (playing && elapsedMs(start) > 100)
            worstDrift = std::max(worstDrift, std::abs(position - elapsedMs(start)));
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    EXPECT_FALSE(playing);
    EXPECT_NEAR(elapsedMs(start), 1500, 100) << "it plays for its length";
    // The loop looks about every 16 ms, so 25 ms leaves room for little more than one step of lag.
    EXPECT_LT(worstDrift, 25) << "its position follows the wall clock";
    EXPECT_EQ(system.underrunCount(), 0u);
}

} // namespace
} // namespace fbz::test
