// The cost of one System::update with the four stems of a song streaming: what the frame
// loop pays every frame.

#include "platform/sound/sound_system.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

void updateFourStreams(benchmark::State& state)
{
    fbz::test::TempDir dir;
    std::vector<std::string> paths;
    for (const char* name : {"song.ogg", "guitar.ogg", "rhythm.ogg", "drums.ogg"}) {
        paths.push_back(dir.file(name));
        if (!fbz::test::writeOgg(paths.back(), {30.0, 2, 44100})) {
            state.SkipWithError("cannot write the stems");
            return;
        }
    }
    fbz::sound::System system;
    if (system.init(fbz::sound::kDefaultChannels, fbz::sound::kInitStreamFromUpdate) !=
        fbz::sound::kResultOk) {
        state.SkipWithError("no audio device");
        return;
    }
    for (const std::string& path : paths) {
        fbz::sound::Sound* stem = nullptr;
        fbz::sound::Channel channel;
        system.createStream(path.c_str(), fbz::sound::kModeStream, &stem);
        system.playSound(fbz::sound::kChannelReuse, stem, false, &channel);
    }
    for (auto _ : state) {
        system.update();
        // A frame's worth of playing time passes between two updates.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        state.ResumeTiming();
    }
    state.counters["underruns"] = static_cast<double>(system.underrunCount());
}

BENCHMARK(updateFourStreams)->Iterations(1000)->Unit(benchmark::kMicrosecond);

} // namespace
