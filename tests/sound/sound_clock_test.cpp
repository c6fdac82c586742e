// The channel clock against a simulated device whose position moves once per mixing update,
// a little late each time, as OpenAL Soft's mixer does.

#include "platform/sound/channel_clock.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>

using fbz::sound::ChannelClock;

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

} // namespace
