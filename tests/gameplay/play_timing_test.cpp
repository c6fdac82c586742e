/*
 * Checks the arithmetic that turns a tempo map, a speed and a clock into tick positions, without
 * sound or a running song. startTiming makes the SongTiming, and advanceTicks moves it on from its
 * previous clock, so calls must follow in clock order. synchWait and songClockFromPosition are
 * checked from plain values. Clock values are passed in by hand, which makes the results exact and
 * independent of the machine's speed.
 */
#include "gameplay/song_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fbz
{
namespace
{

// Speeds below 1, zero and negative ones included, are raised to 1. The lead-in then has its full
// 3500 ticks, which leaves nothing to wait for.
TEST(PlayTiming, SlowMultipliersPlayAtSpeedOneWithoutAWait)
{
    const std::vector<TempoEntry> tempo = {{0.0, 960.0, 0}};
    for (double requested : {0.5, 0.0, -3.0, 1.0}) {
        const SongTiming timing = startTiming(tempo, requested, 480);
        EXPECT_EQ(timing.speedMultiplier, 1.0);
        EXPECT_EQ(timing.leadTicks, 3500.0);
        EXPECT_DOUBLE_EQ(timing.unitsPerTick, 300.0 / 3500.0);
        EXPECT_EQ(synchWait(timing, tempo), 0.0) << requested;
    }
}

TEST(PlayTiming, DoubleSpeedAtAThousandTicksPerSecondWaits175)
{
    const std::vector<TempoEntry> tempo = {{0.0, 1000.0, 0}};
    const SongTiming timing = startTiming(tempo, 2.0, 480);
    EXPECT_DOUBLE_EQ(timing.leadTicks, 1750.0);
    EXPECT_DOUBLE_EQ(timing.travelTime, 1.75);
    // The full lead-in lasts 3500 / 1000 = 3.5 s and the travel at double speed 1.75 s; the wait
    // is the difference.
    EXPECT_DOUBLE_EQ(synchWait(timing, tempo), 1.75);
}

// At 150 beats a minute: 2.5 beats a second.
constexpr double kBeatsPerSecond = 2.5;

TEST(PlayTiming, ChartsOfEveryDivisionLeadInAndJudgeInTheSameSeconds)
{
    // 3500 ticks of 480 a beat at 150 beats a minute: 2.917 s, and the hit window, 14 of
    // the highway's 300 units at speed 1, 0.136 s either side.
    const double leadIn = 3500.0 / 480.0 / kBeatsPerSecond;
    struct Case {
        std::int32_t ticksPerBeat;
        double speed;
    };
    const Case cases[] = {{96, 1.0}, {192, 1.0}, {480, 1.0}, {960, 1.0},
                          {96, 2.0}, {480, 2.0}, {0, 1.0} /* division unknown */};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ticksPerBeat << " ticks a beat, speed " << c.speed);
        // An unknown division counts as 480 ticks a beat, so the tempo for that case is built with
        // 480 too.
        const std::int32_t division = c.ticksPerBeat > 0 ? c.ticksPerBeat : 480;
        const std::vector<TempoEntry> tempo = {{0.0, kBeatsPerSecond * division, 0}};
        const SongTiming timing = startTiming(tempo, c.speed, c.ticksPerBeat);
        EXPECT_NEAR(timing.travelTime, leadIn / c.speed, 1e-9);
        // The speed cancels out: the window widens with it while the travel time shrinks by it,
        // which leaves 0.136 s at both speeds.
        const double windowSeconds =
            c.speed * kHitWindowPerSpeed / kStrikeDistance * timing.travelTime;
        EXPECT_NEAR(windowSeconds, 14.0 / 300.0 * leadIn, 1e-9);
        EXPECT_NEAR(synchWait(timing, tempo), leadIn - leadIn / c.speed, 1e-9);
        // At 96 ticks a beat one tick covers five times the units it does at 480, so a beat comes
        // to about 41.14 units either way, and twice that at speed 2.
        EXPECT_NEAR(timing.unitsPerTick * division, 300.0 / 3500.0 * 480.0 * c.speed, 1e-9)
            << "a beat of tail is worth the same";
    }
}

TEST(PlayTiming, SingleTempoNeverChangesAndIntegratesTheClock)
{
    const std::vector<TempoEntry> tempo = {{0.0, 800.0, 0}};
    SongTiming timing = startTiming(tempo, 1.0, 480);
    double clock = 0.0;
    for (int frame = 0; frame < 1000; ++frame) {
        clock += 0.013;
        // The audio offset changes from 0 to 3.9 just after the clock reaches 300 * 0.013 = 3.9 s,
        // as when the lead-in ends. The ticks must run on across that switch without a jump.
        EXPECT_FALSE(advanceTicks(timing, tempo, 0, clock, frame < 300 ? 0.0 : 3.9));
    }
    EXPECT_NEAR(timing.tickPosition, 13.0 * 800.0, 1e-6);
}

TEST(PlayTiming, TempoChangeBetweenFramesSplitsTheAdvance)
{
    const std::vector<TempoEntry> tempo = {{0.0, 1000.0, 0}, {1.0, 2000.0, 1000}};
    struct Case {
        const char* what;
        double audioOffset; // 0 in the lead-in
    };
    for (const Case& c : {Case{"lead-in", 0.0}, Case{"audio running", 3.5}}) {
        SongTiming timing = startTiming(tempo, 1.0, 480);
        // The tempo map is in song time, so with audio running the offset is added to the clock
        // values and both cases cross the change at 1.0 s.
        timing.previousClock = 0.9 + c.audioOffset;
        EXPECT_FALSE(advanceTicks(timing, tempo, 1, 1.0 + c.audioOffset, c.audioOffset))
            << "the change is taken only strictly past its start: " << c.what;
        EXPECT_NEAR(timing.tickPosition, 100.0, 1e-9);
        EXPECT_TRUE(advanceTicks(timing, tempo, 1, 1.1 + c.audioOffset, c.audioOffset));
        // The second step lies wholly past the change: 0.1 s at 2000 ticks a second adds 200.
        EXPECT_NEAR(timing.tickPosition, 100.0 + 200.0, 1e-9) << c.what;
        EXPECT_DOUBLE_EQ(timing.travelTime, 3500.0 / 2000.0);
        EXPECT_EQ(timing.tempoIndex, 1);
    }
}

TEST(PlayTiming, AtMostOneTempoChangePerFrame)
{
    const std::vector<TempoEntry> tempo = {
        {0.0, 1000.0, 0}, {1.0, 2000.0, 1000}, {1.05, 4000.0, 1100}};
    SongTiming timing = startTiming(tempo, 1.0, 480);
    timing.previousClock = 0.9;
    EXPECT_TRUE(advanceTicks(timing, tempo, 2, 1.1, 0.0));
    // The step from 0.9 to 1.1 s is split at 1.0: 100 ticks at the old rate and 200 at the new.
    // The entry at 1.05 s has to wait for the next call.
    EXPECT_NEAR(timing.tickPosition, 100.0 + 0.1 * 2000.0, 1e-9);
    EXPECT_EQ(timing.tempoIndex, 1);
    EXPECT_TRUE(advanceTicks(timing, tempo, 2, 1.2, 0.0));
    EXPECT_EQ(timing.tempoIndex, 2);
    // The late change is made good: 0.05 s already counted at 2000 is taken back, 100 ticks, and
    // 0.15 s at 4000 adds 600, which gives 800.
    EXPECT_NEAR(timing.tickPosition, 300.0 + (1.05 - 1.1) * 2000.0 + 0.15 * 4000.0, 1e-9);
    EXPECT_FALSE(advanceTicks(timing, tempo, 2, 1.3, 0.0)) << "no entry after the last";
}

// The last index is given as 5 for a map of one entry; the advance must report no change instead
// of reading past the end.
TEST(PlayTiming, LastTempoIndexBeyondTheMapIsBounded)
{
    const std::vector<TempoEntry> tempo = {{0.0, 1000.0, 0}};
    SongTiming timing = startTiming(tempo, 1.0, 480);
    EXPECT_FALSE(advanceTicks(timing, tempo, 5, 10.0, 0.0));
}

// Travel time divides by the tick rate, so a rate of zero would make it infinite. The first entry
// tests this at the start, the negative one when the change at 1.0 s is taken.
TEST(PlayTiming, ZeroTempoFromAFileKeepsTheClockFinite)
{
    const std::vector<TempoEntry> tempo = {{0.0, 0.0, 0}, {1.0, -5.0, 10}};
    SongTiming timing = startTiming(tempo, 1.0, 480);
    EXPECT_GT(timing.tickRate, 0.0);
    EXPECT_TRUE(std::isfinite(timing.travelTime));
    advanceTicks(timing, tempo, 1, 2.0, 0.0);
    EXPECT_GT(timing.tickRate, 0.0);
    EXPECT_TRUE(std::isfinite(timing.tickPosition));
    EXPECT_TRUE(std::isfinite(synchWait(timing, tempo)));
}

TEST(PlayTiming, StalledChannelPositionIsCarriedOnByTheTimer)
{
    struct Case {
        const char* what;
        std::uint32_t position;
        double previousClock;
        std::uint32_t timer;
        std::uint32_t lastTimer;
        double clock;
    };
    // With a 3.5 s offset, position 1500 ms means clock 5.0. If that equals the previous clock,
    // the timer difference is added: 16 ms gives 5.016, and across the wrap the unsigned
    // difference is 32 ms. A position behind the previous clock leaves the clock where it was, so
    // it never runs back.
    const Case cases[] = {
        {"position moved", 1500, 4.0, 9000, 8990, 5.0},
        {"position stalled", 1500, 5.0, 9000, 8984, 5.016},
        {"stalled across a timer wrap", 1500, 5.0, 0x10, 0xFFFFFFF0u, 5.032},
        {"position behind a clock the timer carried on", 1500, 5.016, 9010, 9000, 5.016},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(songClockFromPosition(c.position, 3.5, c.previousClock, c.timer, c.lastTimer),
                    c.clock, 1e-12)
            << c.what;
}

} // namespace
} // namespace fbz
