// Loading and building a long chart: 20,000 notes on the guitar's Hard frets, with chords and
// a tempo change every 64 beats.
#include "charts/chart.h"
#include "midi_fixture.h"

#include <benchmark/benchmark.h>

namespace
{

// Two notes fall on each beat, so the chart is 10,000 beats long.
constexpr int kNoteCount = 20000;
constexpr std::uint16_t kTicksPerBeat = 480;

std::vector<std::uint8_t> longChart()
{
    using fbz::test::TrackBuilder;
    TrackBuilder tempo;
    // Beats 0, 128 and so on get 500,000 microseconds a beat (120 a minute), beats 64, 192 and so
    // on 400,000 (150 a minute).
    for (std::uint32_t beat = 0; beat < kNoteCount / 2; beat += 64)
        tempo.tempo(beat * kTicksPerBeat, beat % 128 == 0 ? 500000 : 400000);
    // Tick 9,600,000, twice as far as the last pair, so the end lies past the last event in both
    // tracks.
    tempo.endOfTrack(kNoteCount * kTicksPerBeat);
    TrackBuilder guitar;
    // Pairs of notes: every fourth pair a two-note chord, the others two eighth notes.
    for (int i = 0; i < kNoteCount / 2; ++i) {
        const std::uint32_t tick = static_cast<std::uint32_t>(i) * kTicksPerBeat;
        const std::uint8_t fret = static_cast<std::uint8_t>(96 + i % 5);
        // Two frets on, modulo 5, so it never equals `fret`: i = 4 gives 100 and 97.
        const std::uint8_t other = static_cast<std::uint8_t>(96 + (i + 2) % 5);
        if (i % 4 == 0) {
            guitar.noteOn(tick, fret)
                .noteOn(tick, other)
                .noteOff(tick + 200, fret)
                .noteOff(tick + 200, other);
        } else {
            // The first note ends at 200, before the second starts at 240; the second ends at 440,
            // before the next beat at 480.
            guitar.note(tick, tick + 200, fret).note(tick + 240, tick + 440, other);
        }
    }
    guitar.endOfTrack(kNoteCount * kTicksPerBeat);
    return fbz::test::midiFile(kTicksPerBeat, {tempo, guitar});
}

void loadAndBuild20000Notes(benchmark::State& state)
{
    fbz::test::TempDir dir;
    const std::string path = dir.file("notes.mid");
    fbz::test::writeBytes(path, longChart());
    for (auto _ : state) {
        fbz::Chart chart(path);
        fbz::buildNotes(chart, 3);
        // Both branches of longChart add two notes per pair, so the count must match exactly.
        if (chart.notes[0].size() != kNoteCount)
            state.SkipWithError("wrong note count");
        benchmark::DoNotOptimize(chart.notes[0].data());
    }
    state.SetItemsProcessed(state.iterations() * kNoteCount);
}
BENCHMARK(loadAndBuild20000Notes)->Unit(benchmark::kMillisecond);

} // namespace
