// What practising slower costs: the CPU time the stretch of a song's piece takes per second
// of the piece, at each practice speed, against decoding the same piece without stretching
// (100 %). The stretch runs on its own thread; the process's CPU time counts it whole.

#include "platform/sound/stretched_source.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <ctime>
#include <thread>

namespace
{

constexpr double kPieceSeconds = 20.0;

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void stretchPiece(benchmark::State& state)
{
    const double speed = static_cast<double>(state.range(0)) / 100.0;
    fbz::test::TempDir dir;
    const std::string path = dir.file("song.ogg");
    // A stereo song stem at CD rate, as the songs are.
    if (!fbz::test::writeOgg(path, {kPieceSeconds + 2.0, 2, 44100, 330.0})) {
        state.SkipWithError("cannot write the stem");
        return;
    }
    double cpu = 0;
    for (auto _ : state) {
        const double before = processCpuSeconds();
        fbz::sound::StretchedSource source;
        source.open(path.c_str(), 1.0, kPieceSeconds, speed);
        while (!source.complete())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        cpu += processCpuSeconds() - before;
    }
    state.counters["cpu_s_per_audio_s"] =
        cpu / static_cast<double>(state.iterations()) / kPieceSeconds;
}

BENCHMARK(stretchPiece)
    ->ArgName("percent")
    ->Arg(50)
    ->Arg(75)
    ->Arg(100)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
