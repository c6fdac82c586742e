// The position a channel reports against what the output plays: a sound of short tone bursts
// is played on the wave backend, and the moment each burst was heard, read from the written
// output, is compared with the moment the channel's position reached the burst.

#include "platform/sound/ogg_decoder.h"
#include "platform/sound/sound_system.h"
#include "tests/support/heard_output.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace fbz::test
{
namespace
{

using Clock = HeardOutput::Clock;

constexpr float kOnsetLevel = 0.05f;
constexpr double kQuietSeconds = 0.1;

// The folder of the wave output, chosen once: the library reads its configuration once.
const TempDir& outputFolder()
{
    static const TempDir folder;
    static const bool configured = [] {
        const std::string config = writeWaveOutputConfig(folder.path(), folder.file("output.wav"));
        return !config.empty() && setenv("ALSOFT_CONF", config.c_str(), 1) == 0 &&
               setenv("ALSOFT_DRIVERS", "wave", 1) == 0;
    }();
    EXPECT_TRUE(configured);
    return folder;
}

// The frames of `path` at which its bursts start, decoded as the sound system decodes it.
std::vector<double> sourceOnsetsMs(const std::string& path)
{
    sound::OggDecoder decoder;
    std::vector<double> onsets;
    if (decoder.open(path.c_str()) != sound::kResultOk)
        return onsets;
    const int channels = decoder.channels();
    std::vector<std::int16_t> samples(4096 * static_cast<std::size_t>(channels));
    const auto quiet = static_cast<std::int64_t>(kQuietSeconds * decoder.rate());
    std::int64_t frame = 0;
    std::int64_t quietFrames = quiet;
    for (std::size_t got; (got = decoder.read(samples.data(), 4096)) > 0;) {
        for (std::size_t i = 0; i < got; ++i, ++frame) {
            float loudest = 0;
            for (int c = 0; c < channels; ++c)
                loudest = std::max(loudest, std::abs(samples[i * channels + c]) / 32768.0f);
            if (loudest < kOnsetLevel) {
                ++quietFrames;
                continue;
            }
            if (quietFrames >= quiet)
                onsets.push_back(frame * 1000.0 / decoder.rate());
            quietFrames = 0;
        }
    }
    return onsets;
}

struct Reading {
    Clock::time_point at;
    double positionMs;
};

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The wall time at which the readings first reached `positionMs`, between the two readings
// around it; false when they never did.
bool reachedAt(const std::vector<Reading>& readings, double positionMs, Clock::time_point* at)
{
    const auto reached = std::find_if(readings.begin(), readings.end(),
                                      [&](const Reading& r) { return r.positionMs >= positionMs; });
    if (reached == readings.end() || reached == readings.begin())
        return false;
    const Reading& before = *(reached - 1);
    const double span = reached->positionMs - before.positionMs;
    const double part = span > 0 ? (positionMs - before.positionMs) / span : 0;
    *at = before.at + std::chrono::duration_cast<Clock::duration>(part * (reached->at - before.at));
    return true;
}

struct PlayCase {
    const char* name;
    bool stream;
    int frameMs;   // the caller's frame: update() and a position reading every frameMs
    int startMs;   // moved there before it starts
    int pauseAtMs; // paused once the position passes this (-1: never)
    int pauseForMs;
};

void PrintTo(const PlayCase& c, std::ostream* out)
{
    *out << c.name;
}

class HeardPosition : public testing::TestWithParam<PlayCase>
{
};

// OpenAL Soft's output limiter holds the mix back by a millisecond that it reports in no
// latency; the position may run that much ahead of what is heard.
constexpr double kLimiterLookAheadMs = 1.0;
constexpr double kToleranceMs = 1.0 + kLimiterLookAheadMs;

TEST_P(HeardPosition, ReachesEachBurstWhenItIsHeard)
{
    const PlayCase c = GetParam();
    const TempDir& folder = outputFolder();
    OggTone tone;
    tone.seconds = 3.0;
    tone.rate = 44100;
    tone.channels = 2;
    tone.frequency = 1000;
    tone.burstPeriodSeconds = 0.25;
    tone.firstBurstSeconds = 0.1;
    tone.burstSeconds = 0.05;
    const std::string path = folder.file("bursts.ogg");
    ASSERT_TRUE(writeOgg(path, tone));
    std::vector<double> bursts = sourceOnsetsMs(path);
    bursts.erase(std::remove_if(bursts.begin(), bursts.end(),
                                [&](double ms) { return ms < c.startMs + kQuietSeconds * 1000; }),
                 bursts.end());
    ASSERT_GE(bursts.size(), 6u);

    sound::System system;
    ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate), sound::kResultOk);
    HeardOutput heard(folder.file("output.wav"));
    sound::Sound* sound = nullptr;
    ASSERT_EQ(c.stream ? system.createStream(path.c_str(), sound::kModeStream, &sound)
                       : system.createSound(path.c_str(), sound::kModeSample, &sound),
              sound::kResultOk);
    // Two seconds of output first, as a game plays its menu before a song: by then the
    // start of the output is known, to the test and to the sound system. The test's ear reads
    // the output every half millisecond; the caller works once per frame.
    const auto listen = [&heard](std::chrono::steady_clock::time_point until) {
        do {
            heard.poll();
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        } while (Clock::now() < until);
    };
    const auto frame = std::chrono::milliseconds(c.frameMs);
    const Clock::time_point opened = Clock::now();
    while (Clock::now() - opened < std::chrono::milliseconds(2000)) {
        system.update();
        listen(Clock::now() + frame);
    }
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelFree, sound, c.startMs > 0, &channel),
              sound::kResultOk);
    if (c.startMs > 0) {
        ASSERT_EQ(channel.setPosition(static_cast<unsigned>(c.startMs), sound::kTimeUnitMs),
                  sound::kResultOk);
        ASSERT_EQ(channel.setPaused(false), sound::kResultOk);
    }
    std::vector<Reading> readings;
    bool playing = true;
    bool pausedOnce = false;
    Clock::time_point resumeAt = Clock::time_point::max();
    while (playing) {
        const Clock::time_point frameEnd = Clock::now() + frame;
        system.update();
        if (Clock::now() >= resumeAt) {
            channel.setPaused(false);
            resumeAt = Clock::time_point::max();
        }
        unsigned pcm = 0;
        channel.getPosition(&pcm, sound::kTimeUnitPcm);
        readings.push_back({Clock::now(), pcm * 1000.0 / tone.rate});
        if (c.pauseAtMs >= 0 && !pausedOnce && readings.back().positionMs >= c.pauseAtMs) {
            channel.setPaused(true);
            pausedOnce = true;
            resumeAt = Clock::now() + std::chrono::milliseconds(c.pauseForMs);
        }
        channel.isPlaying(&playing);
        listen(frameEnd);
    }
    for (int i = 0; i < 100; ++i) {
        heard.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_GT(heard.rate(), 0);

    const auto quiet = static_cast<std::int64_t>(kQuietSeconds * heard.rate());
    std::int64_t from = 0;
    std::vector<double> lateness;
    for (double burst : bursts) {
        const std::int64_t onset = heard.nextOnset(from, kOnsetLevel, quiet);
        ASSERT_GE(onset, 0) << "the burst at " << burst << " ms was not heard";
        from = onset + 1;
        Clock::time_point reached;
        ASSERT_TRUE(reachedAt(readings, burst, &reached)) << burst;
        lateness.push_back(msBetween(heard.timeOf(static_cast<double>(onset)), reached));
    }
    ASSERT_EQ(heard.nextOnset(from, kOnsetLevel, quiet), -1) << "a burst heard twice";
    std::printf("%s: the position reached each burst this long after it was heard (ms):", c.name);
    for (double ms : lateness)
        std::printf(" %+.1f", ms);
    std::printf("\n");
    for (std::size_t i = 0; i < lateness.size(); ++i)
        EXPECT_NEAR(lateness[i], 0.0, kToleranceMs) << "the burst at " << bursts[i] << " ms";
}

INSTANTIATE_TEST_SUITE_P(
    Plays, HeardPosition,
    testing::Values(PlayCase{"Sample", false, 16, 0, -1, 0}, PlayCase{"Stream", true, 16, 0, -1, 0},
                    PlayCase{"StreamReadEveryMs", true, 1, 0, -1, 0},
                    PlayCase{"SampleReadEveryMs", false, 1, 0, -1, 0},
                    PlayCase{"StreamMovedBeforeItStarts", true, 16, 1000, -1, 0},
                    PlayCase{"SamplePausedAndResumed", false, 16, 0, 1200, 300},
                    PlayCase{"StreamPausedAndResumed", true, 16, 0, 1200, 300}),
    [](const testing::TestParamInfo<PlayCase>& info) { return info.param.name; });

} // namespace
} // namespace fbz::test
