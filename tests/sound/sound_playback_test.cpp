// Playing sounds and streams on the null device: positions that follow the wall clock,
// the end of a sound, several streams at once, and how channels are taken and reused.

#include "tests/sound/sound_fixture.h"
#include "tests/support/al_probe.h"

#include <AL/al.h>
#include <algorithm>
#include <cmath>
#include <vector>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

// Plays generated tones and compares what the channels report with the wall clock and with the
// OpenAL sources in use. The tests drive the system themselves: the fixture opens it to stream
// from update(), so a test that waits has to keep calling update() for streams to be fed and ends
// to be noticed. busySources() gives a view of the playing sources that does not depend on the
// channel handles. Tests on OnEachOutput run on the device and again on the silent output, and
// must give the same results on both.
struct ModeCase {
    const char* name;
    bool asStream;
    int channels;
    int rate;
    sound::OutputType output = sound::kOutputAutoDetect;
};

void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

class PlaysToItsEnd : public SoundSystemTest, public testing::WithParamInterface<ModeCase>
{
  protected:
    // Has to happen in the constructor: SetUp() runs after it and passes `output` on before
    // init(), when it can still be changed.
    PlaysToItsEnd() { output = GetParam().output; }
};

// Works in two steps: it first collects readings about every 2 ms until the sound ends, then
// judges them, so that the checks do not disturb the timing.
TEST_P(PlaysToItsEnd, PositionFollowsTheWallClockAndPlayingTurnsFalseAtTheEnd)
{
    const ModeCase mode = GetParam();
    constexpr double kSeconds = 1.5;
    sound::Sound* tone = load(ogg("tone.ogg", {kSeconds, mode.channels, mode.rate}), mode.asStream);
    ASSERT_NE(tone, nullptr);
    unsigned length = 0;
    ASSERT_EQ(tone->getLength(&length, sound::kTimeUnitMs), sound::kResultOk);
    EXPECT_NEAR(length, kSeconds * 1000, 1);

    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    const Clock::time_point start = Clock::now();
    struct Reading {
        double wallMs;
        unsigned position;
    };
    std::vector<Reading> readings;
    bool playing = true;
    // The limit turns a sound that does not end into a failure instead of a hang.
    while (playing && elapsedMs(start) < 10000) {
        system.update();
        unsigned position = 0;
        ASSERT_EQ(channel.getPosition(&position, sound::kTimeUnitMs), sound::kResultOk);
        ASSERT_EQ(channel.isPlaying(&playing), sound::kResultOk);
        // The position was read before isPlaying(), so the reading of the round in which the sound
        // ended is dropped here.
        if (playing)
            readings.push_back({elapsedMs(start), position});
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(playing) << "still playing after 10 s";
    const double endedAfter = elapsedMs(start);
    // For 1500 ms of sound the end must be seen between 1400 and 2500 ms. Late is allowed more
    // than early, because an early end means that sound was lost.
    EXPECT_GT(endedAfter, kSeconds * 1000 - 100);
    EXPECT_LT(endedAfter, kSeconds * 1000 + 1000);

    for (std::size_t i = 1; i < readings.size(); ++i)
        ASSERT_GE(readings[i].position, readings[i - 1].position) << "reading " << i;
    // Once started, the position moves as the wall clock does, within a few milliseconds.
    const Reading* from = nullptr;
    // Takes the first reading at 300 ms or later, which leaves out the delay at the start. The
    // pointer stays valid because `readings` no longer grows.
    for (const Reading& r : readings) {
        if (!from && r.wallMs >= 300)
            from = &r;
    }
    ASSERT_NE(from, nullptr);
    // The sound is heard to its end up to an update before the device reports that it
    // stopped; the position holds at the end meanwhile.
    const auto beforeEnd = std::find_if(readings.rbegin(), readings.rend(),
                                        [&](const Reading& r) { return r.position < length; });
    ASSERT_NE(beforeEnd, readings.rend());
    const Reading& to = *beforeEnd;
    // Makes sure the comparison below covers a good stretch: from about 300 ms to near 1500 ms
    // there are some 1200 ms.
    ASSERT_GT(to.wallMs - from->wallMs, 700);
    // Compares two differences, so a constant delay at the start cancels out: positions 280 and
    // 1430 read at 300 and 1450 ms both give 1150. The cast keeps the subtraction out of unsigned
    // arithmetic.
    EXPECT_NEAR(double(to.position) - from->position, to.wallMs - from->wallMs, 10);

    unsigned last = 0;
    EXPECT_EQ(channel.getPosition(&last, sound::kTimeUnitMs), sound::kResultOk);
    EXPECT_GE(last, to.position);
    EXPECT_LE(last, length);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PlaysToItsEnd,
    testing::Values(ModeCase{"MonoStream", true, 1, 22050},
                    ModeCase{"StereoStream", true, 2, 44100},
                    ModeCase{"MonoSample", false, 1, 22050},
                    ModeCase{"StereoSample", false, 2, 48000},
                    ModeCase{"SilentMonoStream", true, 1, 22050, sound::kOutputNoSound},
                    ModeCase{"SilentStereoStream", true, 2, 44100, sound::kOutputNoSound},
                    ModeCase{"SilentStereoSample", false, 2, 48000, sound::kOutputNoSound}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// Loads the four streams before playing the first, so that opening files does not come between the
// plays.
TEST_P(OnEachOutput, FourStreamsPlayTogetherWithoutRunningDry)
{
    constexpr double kSeconds = 3.0;
    const char* names[] = {"song.ogg", "guitar.ogg", "rhythm.ogg", "drums.ogg"};
    std::vector<sound::Channel> channels;
    std::vector<sound::Sound*> streams;
    for (const char* name : names)
        streams.push_back(load(ogg(name, {kSeconds, 2, 44100}), true));
    for (sound::Sound* stream : streams) {
        ASSERT_NE(stream, nullptr);
        sound::Channel channel;
        ASSERT_EQ(system.playSound(sound::kChannelReuse, stream, false, &channel),
                  sound::kResultOk);
        channels.push_back(channel);
    }
    system.update();
    EXPECT_EQ(busySources().size(), 4u);

    const Clock::time_point start = Clock::now();
    bool gapTaken = false;
    // Starts at the full count so that the loop is entered; each round counts again.
    std::size_t playingCount = channels.size();
    while (playingCount > 0 && elapsedMs(start) < 15000) {
        system.update();
        playingCount = 0;
        for (const sound::Channel& channel : channels) {
            bool playing = false;
            channel.isPlaying(&playing);
            playingCount += playing ? 1 : 0;
        }
        // Positions are compared only while all four play, since the position of an ended channel
        // stands still.
        if (playingCount == channels.size()) {
            // Stems started one after the other start in the same mixing update and stay
            // at the same place in the song (reading them takes a moment too).
            const Clock::time_point readStart = Clock::now();
            std::vector<unsigned> positions;
            for (const sound::Channel& channel : channels) {
                unsigned position = 0;
                channel.getPosition(&position, sound::kTimeUnitMs);
                positions.push_back(position);
            }
            // Sound moves on while the positions are read, so the time this took is added to the
            // tolerance: a read of 3 ms allows 5 ms of difference.
            const double readMs = elapsedMs(readStart);
            for (unsigned position : positions)
                EXPECT_NEAR(double(position), double(positions[0]), 2 + readMs);
        }
        // An inactive window updates only every 300 ms.
        const bool takeGap = !gapTaken && elapsedMs(start) > 1000;
        // One single long sleep, in the first round after a second of playing; the other rounds
        // sleep 20 ms. What the streams have queued must last through it, which the underrun count
        // at the end confirms.
        std::this_thread::sleep_for(std::chrono::milliseconds(takeGap ? 300 : 20));
        gapTaken = gapTaken || takeGap;
    }
    EXPECT_EQ(playingCount, 0u);
    const double playedMs = elapsedMs(start);
    EXPECT_GT(playedMs, kSeconds * 1000 - 100);
    EXPECT_LT(playedMs, kSeconds * 1000 + 1000);
    EXPECT_EQ(system.underrunCount(), 0u);
}

// playSound() only notes the play. No update() is called here: asking one channel whether it plays
// is enough to start what is waiting, the other channel's sound included.
TEST_F(SoundSystemTest, PlaysStartTogetherAtTheNextUpdate)
{
    sound::Sound* song = load(ogg("song.ogg", {2.0}), true);
    sound::Sound* fail = load(ogg("fail.ogg", {2.0}), false);
    sound::Channel a, b;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, song, false, &a), sound::kResultOk);
    ASSERT_EQ(system.playSound(sound::kChannelReuse, fail, false, &b), sound::kResultOk);
    // Nothing may have reached OpenAL yet, although both plays were accepted.
    EXPECT_TRUE(busySources().empty());
    bool playing = false;
    EXPECT_EQ(a.isPlaying(&playing), sound::kResultOk);
    EXPECT_TRUE(playing);
    ASSERT_EQ(busySources().size(), 2u);
    // Different from each other, so that the loop below runs at least once.
    ALint offsets[2] = {-1, -2};
    // Tries again until a pair of readings was not split by a mixing update. Nothing in the loop
    // feeds the stream, so its offset, which OpenAL counts from the first buffer in the queue, can
    // be compared with that of the sample.
    for (int attempt = 0; attempt < 100 && offsets[0] != offsets[1]; ++attempt) {
        // Both read within one mixing update.
        ALint again = -3;
        alGetSourcei(busySources()[0].source, AL_SAMPLE_OFFSET, &offsets[0]);
        alGetSourcei(busySources()[1].source, AL_SAMPLE_OFFSET, &offsets[1]);
        // Reads the first source again to see whether the mixer moved on in between. With 1024,
        // then 2048, then 2048 the pair is worthless, and -1, which no playing source reports,
        // forces another attempt.
        alGetSourcei(busySources()[0].source, AL_SAMPLE_OFFSET, &again);
        if (again != offsets[0])
            offsets[1] = -1;
    }
    EXPECT_EQ(offsets[0], offsets[1]);
}

TEST_F(SoundSystemTest, ReusingAChannelRestartsTheSoundOnIt)
{
    sound::Sound* tone = load(ogg("fail.ogg", {2.0}), false);
    sound::Channel first;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &first), sound::kResultOk);
    // kChannelReuse takes the channel from the handle passed in and writes a new handle back, so a
    // copy is passed to keep the old one for the checks.
    sound::Channel second = first;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &second), sound::kResultOk);
    // Same channel but a new play: the old handle must not control the sound that replaced its
    // own.
    EXPECT_NE(first, second);
    system.update();
    EXPECT_EQ(busySources().size(), 1u);
    // Set to true so that the check below shows that a stale handle still writes false, besides
    // returning its error.
    bool playing = true;
    EXPECT_EQ(first.isPlaying(&playing), sound::kResultInvalidHandle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(second.isPlaying(&playing), sound::kResultOk);
    EXPECT_TRUE(playing);

    // A free channel is taken when asked for one, while the first keeps playing.
    sound::Channel third;
    ASSERT_EQ(system.playSound(sound::kChannelFree, tone, false, &third), sound::kResultOk);
    system.update();
    EXPECT_EQ(busySources().size(), 2u);
}

// Unlike a sample, which can sound on two channels at once, a stream that is played again leaves
// its earlier play, even when a free channel is asked for.
TEST_F(SoundSystemTest, AStreamPlaysOnOneChannelAndRestartsWhenPlayedAgain)
{
    sound::Sound* stream = load(ogg("preview.ogg", {3.0}), true);
    sound::Channel first;
    ASSERT_EQ(system.playSound(sound::kChannelFree, stream, false, &first), sound::kResultOk);
    system.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    system.update();
    unsigned before = 0;
    first.getPosition(&before, sound::kTimeUnitMs);
    // Well below the 400 ms waited, to leave room for the start.
    EXPECT_GT(before, 200u);

    sound::Channel again;
    ASSERT_EQ(system.playSound(sound::kChannelFree, stream, false, &again), sound::kResultOk);
    system.update();
    EXPECT_EQ(busySources().size(), 1u);
    unsigned after = 0;
    EXPECT_EQ(again.getPosition(&after, sound::kTimeUnitMs), sound::kResultOk);
    // Had the stream merely carried on, this would be above the 200 ms already passed.
    EXPECT_LT(after, 100u);
}

TEST_F(SoundSystemTest, StoppedOrReleasedChannelsGoStale)
{
    sound::Sound* tone = load(ogg("tone.ogg", {2.0}), true);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    // No update() came before, so this stops a play that is still waiting to start.
    ASSERT_EQ(channel.stop(), sound::kResultOk);
    EXPECT_TRUE(busySources().empty());
    bool playing = true;
    EXPECT_EQ(channel.isPlaying(&playing), sound::kResultInvalidHandle);
    EXPECT_FALSE(playing);
    EXPECT_EQ(channel.setVolume(0.3f), sound::kResultInvalidHandle);
    EXPECT_EQ(channel.stop(), sound::kResultInvalidHandle);

    // Reusing a stale handle takes a free channel.
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    EXPECT_EQ(channel.isPlaying(&playing), sound::kResultOk);
    EXPECT_TRUE(playing);
    // isPlaying() has started the sound by now, so this releases it while it is heard: the source
    // must be freed and the handle must go stale.
    ASSERT_EQ(tone->release(), sound::kResultOk);
    EXPECT_TRUE(busySources().empty());
    EXPECT_EQ(channel.isPlaying(&playing), sound::kResultInvalidHandle);
}

// A sound that ran out differs from one that was stopped: its handle stays valid and holds the
// last position, here at most the 300 ms of the file.
TEST_P(OnEachOutput, AnEndedChannelStillTellsItsLastPosition)
{
    sound::Sound* tone = load(ogg("short.ogg", {0.3}), false);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    ASSERT_TRUE(playToEnd(channel));
    unsigned position = 0;
    EXPECT_EQ(channel.getPosition(&position, sound::kTimeUnitMs), sound::kResultOk);
    EXPECT_GT(position, 200u);
    EXPECT_LE(position, 300u);
}

// Opens its own system with two channels, so that two plays are enough to use them up.
TEST(SoundChannels, AllChannelsBusyIsAnErrorUntilOneIsFree)
{
    TempDir dir;
    sound::System system;
    ASSERT_EQ(system.init(2, sound::kInitStreamFromUpdate), sound::kResultOk);
    ASSERT_TRUE(writeOgg(dir.file("a.ogg"), {2.0}));
    sound::Sound* tone = nullptr;
    ASSERT_EQ(system.createSound(dir.file("a.ogg").c_str(), sound::kModeSample, &tone),
              sound::kResultOk);
    sound::Channel a, b, c;
    ASSERT_EQ(system.playSound(sound::kChannelFree, tone, false, &a), sound::kResultOk);
    ASSERT_EQ(system.playSound(sound::kChannelFree, tone, false, &b), sound::kResultOk);
    EXPECT_EQ(system.playSound(sound::kChannelFree, tone, false, &c), sound::kResultChannelAlloc);
    // The refused play must not hand out a handle.
    EXPECT_TRUE(c.isNull());
    // Frees the channel at once: the next play succeeds without an update() in between.
    a.stop();
    EXPECT_EQ(system.playSound(sound::kChannelFree, tone, false, &c), sound::kResultOk);
}

TEST_P(OnEachOutput, PausedPlayStartsWhenUnpaused)
{
    sound::Sound* tone = load(ogg("tone.ogg", {2.0}), true);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelFree, tone, true, &channel), sound::kResultOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    system.update();
    // Starts at 1 so that reading 0 shows the position was written.
    unsigned position = 1;
    channel.getPosition(&position, sound::kTimeUnitMs);
    EXPECT_EQ(position, 0u);
    bool playing = false;
    channel.isPlaying(&playing);
    // A paused channel counts as playing; the flag turns false only when the sound has ended or
    // the handle is stale.
    EXPECT_TRUE(playing);
    ASSERT_EQ(channel.setPaused(false), sound::kResultOk);
    // No update() comes between unpausing and this sleep, so a position above 200 ms shows that
    // setPaused(false) starts the sound by itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    system.update();
    channel.getPosition(&position, sound::kTimeUnitMs);
    EXPECT_GT(position, 200u);
}

// A volume as it is set and the gain OpenAL should then have. Values outside 0 to 1 are clamped:
// 1.5 is heard as 1 and -0.5 as 0.
struct VolumeCase {
    float set;
    float heard;
};

TEST_P(OnEachOutput, ChannelAndMasterVolumesReachTheDevice)
{
    sound::Sound* tone = load(ogg("tone.ogg", {2.0}), false);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    system.update();
    ASSERT_EQ(busySources().size(), 1u);
    EXPECT_FLOAT_EQ(busySources()[0].gain, 1.0f); // every play starts at full volume

    sound::SoundGroup* master = nullptr;
    ASSERT_EQ(system.getMasterSoundGroup(&master), sound::kResultOk);
    ASSERT_NE(master, nullptr);
    const VolumeCase cases[] = {
        {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}, {1.5f, 1.0f}, {-0.5f, 0.0f}};
    // The channel's volume goes to its source and the master's to the listener, and the two are
    // not multiplied together. The fourth case shows it: the master is still at 0 from the third,
    // yet the source reads 1. No update() is needed for either to take effect.
    for (const VolumeCase& c : cases) {
        SCOPED_TRACE(c.set);
        ASSERT_EQ(channel.setVolume(c.set), sound::kResultOk);
        EXPECT_FLOAT_EQ(busySources()[0].gain, c.heard);
        ASSERT_EQ(master->setVolume(c.set), sound::kResultOk);
        EXPECT_FLOAT_EQ(listenerGain(), c.heard);
    }
}

TEST_P(OnEachOutput, APauseHoldsThePositionAndTheEnd)
{
    sound::Sound* tone = load(ogg("tone.ogg", {1.0}), true);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    system.update();
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    system.update();
    ASSERT_EQ(channel.setPaused(true), sound::kResultOk);
    unsigned paused = 0;
    channel.getPosition(&paused, sound::kTimeUnitMs);
    const Clock::time_point pausedAt = Clock::now();
    // Forty rounds of 20 ms make at least 800 ms, longer than the 700 ms the sound has left, so a
    // pause that only froze the position would let it end in here.
    for (int i = 0; i < 40; ++i) {
        system.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unsigned held = 0;
    channel.getPosition(&held, sound::kTimeUnitMs);
    EXPECT_EQ(held, paused) << "no time passes for a paused channel";
    bool playing = false;
    channel.isPlaying(&playing);
    EXPECT_TRUE(playing);
    // Measured rather than taken as 800 ms, because sleeps run over; the expected end below moves
    // by the same amount.
    const double pauseMs = elapsedMs(pausedAt);
    ASSERT_EQ(channel.setPaused(false), sound::kResultOk);
    ASSERT_TRUE(playToEnd(channel));
    EXPECT_NEAR(elapsedMs(start), 1000 + pauseMs, 100)
        << "it ends its length after the start plus the pause";
}

TEST_P(OnEachOutput, StreamsFedOnlyEveryThreeTenthsOfASecondKeepTime)
{
    // An inactive window updates the sound system only every 300 ms.
    sound::Sound* tone = load(ogg("tone.ogg", {2.0}), true);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    system.update();
    // Taken after the update that starts the sound, so the drift does not include the wait before
    // it.
    const Clock::time_point start = Clock::now();
    bool playing = true;
    double worstDrift = 0;
    while (playing && elapsedMs(start) < 5000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        system.update();
        unsigned position = 0;
        channel.getPosition(&position, sound::kTimeUnitMs);
        channel.isPlaying(&playing);
        // Skips the round in which the sound has ended: its position stays at the end while the
        // clock runs on, which would look like drift.
        if (playing)
            worstDrift = std::max(worstDrift, std::abs(position - elapsedMs(start)));
    }
    EXPECT_FALSE(playing);
    EXPECT_LT(worstDrift, 60);
    // Keeping time is not enough; the stream must also not have run out of data between two
    // updates.
    EXPECT_EQ(system.underrunCount(), 0u);
}

TEST_P(OnEachOutput, AStreamPlayedAgainAfterItsEndPlaysWhole)
{
    sound::Sound* stream = load(ogg("song.ogg", {1.5, 2, 44100}), true);
    ASSERT_NE(stream, nullptr);
    unsigned length = 0;
    stream->getLength(&length, sound::kTimeUnitMs);
    // Plays the same loaded stream twice without releasing it. The second pass must start from the
    // beginning and last as long as the first, at least 1400 of the 1500 ms.
    for (int pass = 0; pass < 2; ++pass) {
        sound::Channel channel;
        ASSERT_EQ(system.playSound(sound::kChannelFree, stream, false, &channel), sound::kResultOk);
        const Clock::time_point start = Clock::now();
        ASSERT_TRUE(playToEnd(channel)) << "pass " << pass;
        EXPECT_GT(elapsedMs(start), length - 100) << "pass " << pass;
    }
    EXPECT_EQ(system.underrunCount(), 0u);
}

// GoogleTest ties this list to the fixture type, so in a program that also links
// sound_seek_test.cpp it covers the OnEachOutput tests there too, which have no list of their own.
// A second list would run them all again.
INSTANTIATE_TEST_SUITE_P(Outputs, OnEachOutput,
                         testing::Values(sound::kOutputAutoDetect, sound::kOutputNoSound),
                         outputName);

} // namespace
} // namespace fbz::test
