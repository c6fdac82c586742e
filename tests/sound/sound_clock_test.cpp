// The channel clock against a simulated device whose position moves once per mixing update,
// a little late each time, as OpenAL Soft's mixer does.

#include "platform/sound/channel_clock.h"
#include "platform/sound/device_timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using fbz::sound::ChannelClock;
using fbz::sound::DeviceTimeline;

namespace
{

struct SimulatedDevice {
    double periodMs;         // one mixing update
    double latencyMs;        // output latency: the heard position is the mixed one minus this
    double rate = 1.0;       // device time per wall time (a slow device is below 1)
    double stallFromMs = -1; // no update between these wall times (a stream that ran dry)
    double stallUntilMs = -1;
    std::uint32_t seed = 12345;

    // The mixing updates done by wall time `t`, each up to half a period late.
    double mixedMs(double t)
    {
        double lost = 0;
        if (stallFromMs >= 0 && t >= stallFromMs)
            lost = std::min(t, stallUntilMs) - stallFromMs;
        const double deviceTime = (t - lost) * rate;
        double updates = std::floor(deviceTime / periodMs);
        // The latest update may not have run yet.
        if (updates >= 1 && deviceTime - updates * periodMs < lateness(updates))
            updates -= 1;
        return updates * periodMs;
    }
    double heardMs(double t) { return std::max(0.0, mixedMs(t) - latencyMs); }

    double lateness(double update)
    {
        std::uint32_t x = seed ^ static_cast<std::uint32_t>(update * 2654435761.0);
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return (x % 1000) / 1000.0 * periodMs / 2;
    }
};

struct ClockCase {
    const char* name;
    double periodMs;
    double latencyMs;
    double queryMs; // time between two readings
    double rate;
};

void PrintTo(const ClockCase& c, std::ostream* out)
{
    *out << c.name;
}

class ClockFollowsDevice : public testing::TestWithParam<ClockCase>
{
};

TEST_P(ClockFollowsDevice, SmoothNeverBackwardsAndCloseToWhatIsHeard)
{
    const ClockCase c = GetParam();
    SimulatedDevice device{c.periodMs, c.latencyMs, c.rate};
    ChannelClock clock;
    clock.start(0, 0, c.latencyMs);
    double previous = 0;
    for (double t = c.queryMs; t < 30000; t += c.queryMs) {
        const double position = clock.sample(t, device.heardMs(t));
        ASSERT_GE(position, previous) << "at " << t;
        if (t > 1500) {
            // The step follows the wall clock within the 10% correction rate.
            EXPECT_NEAR(position - previous, c.queryMs, 0.1 * c.queryMs + 1e-6) << "at " << t;
            const double heard = (t * c.rate - c.latencyMs);
            EXPECT_NEAR(position, heard, c.periodMs / 2 + 2) << "at " << t;
        }
        previous = position;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, ClockFollowsDevice,
    testing::Values(ClockCase{"NullDeviceReadEveryMs", 1024 * 1000.0 / 44100, 46.4, 1, 1},
                    ClockCase{"NullDeviceReadEveryFrame", 1024 * 1000.0 / 44100, 46.4, 16.7, 1},
                    ClockCase{"ShortUpdates", 5.3, 10.6, 1, 1},
                    ClockCase{"LongUpdatesOddReads", 42.7, 85.3, 7.3, 1},
                    ClockCase{"SlowDevice", 21.3, 42.7, 4, 0.9995},
                    ClockCase{"FastDevice", 21.3, 42.7, 4, 1.0005}),
    [](const testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

TEST(ChannelClock, HoldsThroughAStallAndFollowsAgainAfterIt)
{
    SimulatedDevice device{23.2, 46.4};
    device.stallFromMs = 2000;
    device.stallUntilMs = 2400;
    ChannelClock clock;
    clock.start(0, 0, device.latencyMs);
    double previous = 0;
    for (double t = 1; t < 5000; t += 1) {
        const double heard = device.heardMs(t);
        const double position = clock.sample(t, heard);
        ASSERT_GE(position, previous) << "at " << t;
        // Never far ahead of a device that stopped.
        EXPECT_LE(position, heard + 2 * device.periodMs + 60) << "at " << t;
        if (t > 3500) {
            EXPECT_NEAR(position, t - 400 - device.latencyMs, device.periodMs / 2 + 2)
                << "at " << t;
        }
        previous = position;
    }
}

// The device's first updates show the sound is heard earlier than the start-up estimate said
// (by 18 ms on OpenAL Soft's null device): the clock takes that at once, and read once per
// frame it then moves with the wall clock to within a tenth of a millisecond per frame.
TEST(ChannelClock, ReadOncePerFrameCatchesUpAtOnceThenMovesWithTheWallClock)
{
    constexpr double kFrameMs = 1000.0 / 60;
    constexpr double kEstimateLateMs = 18;
    SimulatedDevice device{1024 * 1000.0 / 44100, 46.4};
    ChannelClock clock;
    clock.start(0, 0, device.latencyMs + kEstimateLateMs);
    double previous = 0;
    bool heard = false;
    for (double t = kFrameMs; t < 20000; t += kFrameMs) {
        const double deviceMs = device.heardMs(t);
        const double position = clock.sample(t, deviceMs);
        ASSERT_GE(position, previous) << "at " << t;
        if (!heard && deviceMs > 0) {
            heard = true;
            EXPECT_GE(position, deviceMs) << "at " << t;
        }
        if (t > 1500) {
            EXPECT_NEAR(position - previous, kFrameMs, 0.1 + 1e-6) << "at " << t;
        }
        previous = position;
    }
}

TEST(ChannelClock, WaitsForADeviceThatHasNotStarted)
{
    ChannelClock clock;
    clock.start(0, 0, 30);
    EXPECT_EQ(clock.sample(20, 0), 0.0); // still within the latency
    EXPECT_LE(clock.sample(1000, 0), 60.0);
    EXPECT_LE(clock.sample(5000, 0), 60.0);
}

TEST(ChannelClock, StartsFromTheGivenPositionAfterAPause)
{
    ChannelClock clock;
    clock.start(1000, 500, 0);
    EXPECT_EQ(clock.position(), 500.0);
    double previous = 500;
    for (double t = 1001; t < 3000; t += 1) {
        const double heard = 500 + std::floor((t - 1000) / 20) * 20;
        const double position = clock.sample(t, heard);
        ASSERT_GE(position, previous);
        previous = position;
    }
    EXPECT_NEAR(previous, 500 + 2000, 21);
}

TEST(ChannelClock, WallClockGoingBackDoesNotMoveItBack)
{
    ChannelClock clock;
    clock.start(0, 0, 0);
    double position = 0;
    for (double t = 10; t <= 500; t += 10)
        position = clock.sample(t, std::floor(t / 20) * 20);
    EXPECT_GE(clock.sample(300, 300), position);
}

// The timeline of an output that plays each update at once: it is never earlier than the
// truth (it is a bound), it comes close to it within the first seconds, the closer the more
// often it is read, and it follows a mixing clock that runs slow or fast by 30 ppm.
struct TimelineCase {
    const char* name;
    double rate;
    double frameMs;     // read every frameMs
    double toleranceMs; // how far behind the truth it may be after three seconds
};

void PrintTo(const TimelineCase& c, std::ostream* out)
{
    *out << c.name;
}

class TimelineFollowsDevice : public testing::TestWithParam<TimelineCase>
{
};

// OpenAL Soft's null and wave outputs wake every half update and mix each update that is
// due: an update is done late by up to half its period, the lateness drifting from one
// update to the next as the wake-ups do.
struct SleepingMixer {
    double periodMs;
    double rate; // mixing clock time per wall time

    // The mixing clock at wall time `t`: the end of the last update done by then.
    double clockMs(double t) const
    {
        const double deviceTime = t * rate;
        double updates = std::floor(deviceTime / periodMs);
        if (updates >= 1 && deviceTime - updates * periodMs < lateness(updates))
            updates -= 1;
        return updates * periodMs;
    }
    double lateness(double update) const
    {
        constexpr double kDriftMs = 0.37;
        return std::fmod(update * kDriftMs, periodMs / 2);
    }
};

TEST_P(TimelineFollowsDevice, BoundsAndSoonMeetsTheTimeUpdatesAreDue)
{
    const TimelineCase c = GetParam();
    const SleepingMixer mixer{1024 * 1000.0 / 44100, c.rate};
    DeviceTimeline timeline;
    for (double t = c.frameMs; t < 60000; t += c.frameMs) {
        const double clock = mixer.clockMs(t);
        timeline.observe(t, clock);
        // The wall time the frames at `clock` were due.
        const double due = clock / c.rate;
        ASSERT_GE(timeline.wallOf(clock), due - 1e-6) << "at " << t;
        if (t > 3000) {
            ASSERT_LE(timeline.wallOf(clock), due + c.toleranceMs) << "at " << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TimelineFollowsDevice,
                         testing::Values(TimelineCase{"ReadEveryFrame", 1, 1000.0 / 60, 2},
                                         TimelineCase{"ReadEveryMs", 1, 1, 0.75},
                                         TimelineCase{"SlowClock", 1 - 30e-6, 1000.0 / 60, 2},
                                         TimelineCase{"FastClock", 1 + 30e-6, 1000.0 / 60, 2}),
                         [](const testing::TestParamInfo<TimelineCase>& info) {
                             return info.param.name;
                         });

} // namespace
