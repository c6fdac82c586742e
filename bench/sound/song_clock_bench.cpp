// How closely a channel's position follows the wall clock: 10 s of a stream on the device
// (run with ALSOFT_DRIVERS=null for the null device), read the way the play loop reads it.
// For each pair of successive readings, |position step - wall step| in ms; the counters
// give its median, 99th percentile and maximum over the whole 10 s, the maximum once the
// first 500 ms passed (at the start the position waits for the output latency), and the
// largest drift of the position against the wall clock after the first second.

#include "platform/sound/sound_system.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr double kSongSeconds = 10.5;
constexpr double kMeasuredMs = 10000;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(std::ceil(p * values.size())) - 1);
    return values[index];
}

void songClock(benchmark::State& state)
{
    const auto readEvery = std::chrono::microseconds(state.range(0));
    fbz::test::TempDir dir;
    const std::string path = dir.file("song.ogg");
    if (!fbz::test::writeOgg(path, {kSongSeconds, 2, 44100})) {
        state.SkipWithError("cannot write the song");
        return;
    }
    fbz::sound::System system;
    if (system.init(fbz::sound::kDefaultChannels, fbz::sound::kInitStreamFromUpdate) !=
        fbz::sound::kResultOk) {
        state.SkipWithError("no audio device");
        return;
    }
    std::vector<double> stepErrors;
    double largestLaterError = 0;
    double largestDrift = 0;
    for (auto _ : state) {
        fbz::sound::Sound* song = nullptr;
        system.createStream(path.c_str(), fbz::sound::kModeStream, &song);
        fbz::sound::Channel channel;
        system.playSound(fbz::sound::kChannelReuse, song, false, &channel);
        system.update();
        const Clock::time_point start = Clock::now();
        double previousWall = 0;
        double previousPosition = 0;
        bool settled = false;
        double offset = 0; // position minus wall time once settled
        for (;;) {
            system.update();
            unsigned position = 0;
            channel.getPosition(&position, fbz::sound::kTimeUnitMs);
            const double wall =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (wall > kMeasuredMs)
                break;
            if (previousWall > 0) {
                const double error =
                    std::abs((position - previousPosition) - (wall - previousWall));
                stepErrors.push_back(error);
                if (wall > 500)
                    largestLaterError = std::max(largestLaterError, error);
            }
            if (wall > 1000) {
                if (!settled)
                    offset = position - wall;
                settled = true;
                largestDrift = std::max(largestDrift, std::abs(position - wall - offset));
            }
            previousWall = wall;
            previousPosition = position;
            std::this_thread::sleep_for(readEvery);
        }
        song->release();
    }
    state.counters["readings"] = static_cast<double>(stepErrors.size());
    state.counters["p50_ms"] = percentile(stepErrors, 0.50);
    state.counters["p99_ms"] = percentile(stepErrors, 0.99);
    state.counters["max_ms"] = percentile(stepErrors, 1.0);
    state.counters["max_after_500ms"] = largestLaterError;
    state.counters["drift_ms"] = largestDrift;
    state.counters["underruns"] = static_cast<double>(system.underrunCount());
}

// Read every millisecond, and once per frame at 60 frames per second.
BENCHMARK(songClock)
    ->Arg(1000)
    ->Arg(16667)
    ->ArgName("read_every_us")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
