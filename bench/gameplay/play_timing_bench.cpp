// The song clock against the audio, the timing of perfectly played strums, and frames per
// second of the play loop, over a scripted 60-second song on OpenAL's null device; and the
// frames per second of a practice pass of ten seconds of it, with the four stems stretched
// while it plays, at 50 % and unstretched at 100 %. Run under
// a virtual display for the OpenGL figures:
//   ALSOFT_DRIVERS=null xvfb-run -a -s "-screen 0 1280x1024x24" build/dev/bench/gameplay/play_bench
#include "charts/section_markers.h"
#include "gameplay/highway_layout.h"
#include "tests/harness/chart_builder.h"
#include "tests/harness/play_harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fbz
{
namespace
{

constexpr double kSongSeconds = 60.0;
// The builder's tempo and the practice section's ticks both use this rate, so times in seconds
// convert to ticks by one multiplication.
constexpr double kTicksPerSecond = 960.0; // 120 beats per minute at 480 ticks per beat

// A chord or single note every quarter beat-and-a-half, cycling through the frets.
std::unique_ptr<Chart> sixtySecondChart(int instrument)
{
    test::ChartBuilder builder;
    builder.tempo(0, kTicksPerSecond);
    const std::uint32_t step = 360; // 0.375 s
    int n = 0;
    // Starts at 1 s and stops before 59 s (tick 56,640), which gives 155 steps, the last at tick
    // 56,400. The final second stays free of new notes.
    for (std::uint32_t tick = 960; tick < (kSongSeconds - 1.0) * kTicksPerSecond; tick += step) {
        const int fret = n % 5;
        // Every fourth step is a chord of two frets, the second two further on modulo 5: n = 3
        // gives frets 3 and 0.
        if (n % 4 == 3)
            builder.chord(instrument, tick, {fret, (fret + 2) % 5}, 120);
        else
            builder.chord(instrument, tick, {fret}, 200);
        ++n;
    }
    return builder.build();
}

// Takes the value at the nearest index of the sorted list, without interpolating: four values at p
// = 0.5 give 1.5 + 0.5 = 2, the third value. The list is a copy, so sorting leaves the caller's
// order alone.
double percentile(std::vector<double> values, double p)
{
    // Without this, size() - 1 would wrap round to a huge number for an empty list.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

void reportDistribution(benchmark::State& state, const char* name, std::vector<double> values)
{
    // The sign is dropped before sorting, so early and late count alike and the maximum is the
    // largest deviation in either direction.
    for (double& v : values)
        v = std::fabs(v) * 1000.0; // ms
    state.counters[std::string(name) + "_p50_ms"] = percentile(values, 0.5);
    state.counters[std::string(name) + "_p99_ms"] = percentile(values, 0.99);
    state.counters[std::string(name) + "_max_ms"] = percentile(values, 1.0);
}

// Plays the whole song through a new harness, then turns its recorded frames and strum offsets
// into counters. An iteration overwrites the counters of the one before, so the benchmarks built
// on it are registered with a single iteration.
void playScriptedSong(benchmark::State& state, irr::video::E_DRIVER_TYPE driver, int others)
{
    for (auto _ : state) {
        test::PlayHarness harness(driver, 1280, 720);
        if (!harness.soundReady()) {
            state.SkipWithError("no OpenAL device");
            return;
        }
        auto chart = sixtySecondChart(0);
        harness.addLocalStage(0);
        for (int i = 0; i < others; ++i)
            harness.addOtherStage(10 + i, 0);
        // places[0] belongs to the local stage and the following ones to the others, so there must
        // be others + 1 of them.
        const auto places =
            placeHighways(others, harness.screen.screenWidth, harness.screen.screenHeight,
                          others ? HighwayLayout::PiP : HighwayLayout::Disabled);
        harness.screen.localStage->viewRect = places[0].view;
        harness.screen.localStage->hudRect = places[0].hud;
        // Starts at 1 because the local stage has taken places[0]; the others get theirs in the
        // order the container yields them.
        int i = 1;
        for (auto& [id, stage] : harness.screen.otherStages) {
            stage->viewRect = places[i].view;
            stage->hudRect = places[i].hud;
            stage->hudLeft = places[i].hudLeft;
            ++i;
        }
        harness.makeStems({kSongSeconds});
        // The script comes from the same chart that is played, and has to be set before play()
        // runs.
        harness.script = test::perfectScript(*chart, 0);
        ScoreRecord* result = harness.play(*chart, 1.0, false, others > 0, others > 0);

        std::vector<double> clockError;
        std::vector<double> wallDrift;
        double wallStart = 0.0, timeStart = 0.0, wallEnd = 0.0, wallFirst = 0.0;
        std::size_t audioFrames = 0;
        // Frames drawn while no audio runs are left out of the clock figures and of the frame
        // rate. The first frame with audio becomes the zero point for the drift.
        for (const test::FrameSample& frame : harness.frames) {
            if (!frame.audioRunning)
                continue;
            if (audioFrames++ == 0) {
                wallStart = frame.wallTime;
                timeStart = frame.songTime;
                wallFirst = frame.wallTime;
            }
            // Positive when the song clock is ahead of the stem's position.
            clockError.push_back(frame.songTime - frame.stemPosition);
            // Both clocks are counted from the first audio frame, so a constant offset between
            // them drops out: 10.002 s of song in 10.000 s of wall time is a drift of 2 ms.
            wallDrift.push_back((frame.songTime - timeStart) - (frame.wallTime - wallStart));
            wallEnd = frame.wallTime;
        }
        reportDistribution(state, "clock_vs_stem", clockError);
        reportDistribution(state, "clock_vs_wall", wallDrift);
        reportDistribution(state, "strum_offset", harness.strumOffsets);
        // The lower bound keeps the division defined when fewer than two frames had audio and the
        // span is zero.
        state.counters["fps"] = audioFrames / std::max(1e-9, wallEnd - wallFirst);
        state.counters["frames"] = static_cast<double>(audioFrames);
        // A run that returned no record shows as -1, which tells it apart from a run with no hits.
        state.counters["hits"] = result ? result->hits : -1;
        // Read from the last note, so the chart must hold at least one; set beside `hits`, it
        // shows how many chords were missed.
        state.counters["chords"] = static_cast<double>(chart->notes[0].back().chordIndex + 1);
    }
}

void nullDriverOneHighway(benchmark::State& state)
{
    playScriptedSong(state, irr::video::EDT_NULL, 0);
}
void openGlOneHighway(benchmark::State& state)
{
    playScriptedSong(state, irr::video::EDT_OPENGL, 0);
}
void openGlNineHighways(benchmark::State& state)
{
    playScriptedSong(state, irr::video::EDT_OPENGL, 8);
}

// Frames a second from the first frame of the practice (its stretch running beside it) to
// the end of its first pass, and over the first three seconds alone.
void openGlPractice(benchmark::State& state)
{
    constexpr double kSectionStart = 10.0;
    constexpr double kSectionEnd = 20.0;
    constexpr double kFirstSeconds = 3.0;
    for (auto _ : state) {
        test::PlayHarness harness(irr::video::EDT_OPENGL, 1280, 720);
        if (!harness.soundReady()) {
            state.SkipWithError("no OpenAL device");
            return;
        }
        auto chart = sixtySecondChart(0);
        harness.addLocalStage(0);
        const auto places = placeHighways(0, harness.screen.screenWidth,
                                          harness.screen.screenHeight, HighwayLayout::Disabled);
        harness.screen.localStage->viewRect = places[0].view;
        harness.screen.localStage->hudRect = places[0].hud;
        harness.makeStems({kSongSeconds});
        PracticeSection section;
        // 10 s and 20 s become ticks 9,600 and 19,200, which is right only while the chart keeps
        // its single tempo.
        section.startTick = kSectionStart * kTicksPerSecond;
        section.endTick = kSectionEnd * kTicksPerSecond;
        const PracticeLoop loop = practiceLoop(*chart, section, static_cast<int>(state.range(0)));
        // Wall time of one pass: a loop of ten seconds at speed 0.5 takes 20 s. The bounds come
        // from the loop rather than the section, since they are what is played.
        const double passSeconds = (loop.endSeconds - loop.startSeconds) / loop.speed;
        // Stops the song 0.2 s before the first pass is over, so that no second pass enters the
        // figures. The time is counted from the start of the audio, and the hook must be in place
        // before practise() is called.
        harness.onFrame = [&](test::PlayHarness& h) {
            if (h.audioRunning && h.song.songClock - h.audioStartClock > passSeconds - 0.2)
                stopSong(h.song);
        };
        harness.practise(*chart, loop);
        const std::vector<test::FrameSample>& frames = harness.frames;
        // The rate needs at least one interval between two frames, and front() and back() need a
        // list that is not empty.
        if (frames.size() < 2) {
            state.SkipWithError("no frames");
            return;
        }
        const double first = frames.front().wallTime;
        // Counts the frames of the first three seconds from the first frame, audio or not. The sum
        // is divided by the full three seconds, so the run has to last at least that long for the
        // figure to hold.
        std::size_t early = 0;
        for (const test::FrameSample& frame : frames)
            early += frame.wallTime - first < kFirstSeconds ? 1 : 0;
        state.counters["fps"] = (frames.size() - 1) / (frames.back().wallTime - first);
        state.counters["fps_first_3s"] = early / kFirstSeconds;
        state.counters["frames"] = static_cast<double>(frames.size());
    }
}

// One iteration is a whole song in real time, so the count is fixed instead of left to the library
// to raise.
BENCHMARK(nullDriverOneHighway)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(openGlOneHighway)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(openGlNineHighways)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(openGlPractice)
    ->ArgName("percent")
    ->Arg(50)
    ->Arg(100)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

} // namespace
} // namespace fbz

BENCHMARK_MAIN();
