// Loading and building 10,000 notes from a notes.chart beside the notes.mid of the same notes:
// the guitar's Hard, chords every fourth step, a tempo change every 64 beats.
#include "charts/chart.h"
#include "midi_fixture.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{

constexpr int kNoteCount = 10000;
constexpr std::uint16_t kResolution = 192;
constexpr int kStepTicks = 96;
constexpr int kTempoEveryBeats = 64;

// Both files: notes of 48 ticks every 96 ticks, a second fret at every fourth step.
struct SameNotes {
    std::string chart;
    std::vector<std::uint8_t> midi;
};

SameNotes sameNotes()
{
    using fbz::test::TrackBuilder;
    SameNotes files;
    // The resolution is written out here as text and must stay equal to kResolution, or the two
    // files no longer hold the same song.
    files.chart = "[Song]\n{\n  Resolution = 192\n}\n[SyncTrack]\n{\n";
    TrackBuilder tempo;
    int notes = 0;
    std::uint32_t steps = 0;
    // Four steps give 2 + 1 + 1 + 1 = 5 notes, so 10,000 notes take 8,000 steps and lastTick
    // becomes 768,000. The count is needed first because the tempo track is written before the
    // notes.
    while (notes < kNoteCount) {
        notes += steps % 4 == 0 ? 2 : 1;
        ++steps;
    }
    const std::uint32_t lastTick = steps * kStepTicks;
    // The same tempo goes into both files in different units: the text holds thousandths of a beat
    // per minute, the MIDI microseconds per beat. 60,000,000 / 400,000 = 150, which the text
    // writes as 150000.
    for (std::uint32_t beat = 0; beat * kResolution < lastTick; beat += kTempoEveryBeats) {
        const bool fast = beat % (2 * kTempoEveryBeats) != 0;
        files.chart += "  " + std::to_string(beat * kResolution) + " = B " +
                       (fast ? "150000" : "120000") + "\n";
        tempo.tempo(beat * kResolution, fast ? 400000 : 500000);
    }
    tempo.endOfTrack(lastTick);
    files.chart += "}\n[ExpertSingle]\n{\n";
    TrackBuilder guitar;
    for (std::uint32_t step = 0; step < steps; ++step) {
        const std::uint32_t tick = step * kStepTicks;
        const int fret = static_cast<int>(step % 5);
        // Two frets on, modulo 5, so a chord never names the same fret twice: step 4 gives 4 and
        // 1.
        const int other = static_cast<int>((step + 2) % 5);
        files.chart += "  " + std::to_string(tick) + " = N " + std::to_string(fret) + " 48\n";
        guitar.noteOn(tick, static_cast<std::uint8_t>(96 + fret));
        if (step % 4 == 0) {
            files.chart += "  " + std::to_string(tick) + " = N " + std::to_string(other) + " 48\n";
            guitar.noteOn(tick, static_cast<std::uint8_t>(96 + other));
        }
        // The notes end 48 ticks before the next step begins, so the events are appended in rising
        // tick order and no two steps overlap.
        guitar.noteOff(tick + 48, static_cast<std::uint8_t>(96 + fret));
        if (step % 4 == 0)
            guitar.noteOff(tick + 48, static_cast<std::uint8_t>(96 + other));
    }
    guitar.endOfTrack(lastTick);
    files.chart += "}\n";
    files.midi = fbz::test::midiFile(kResolution, {tempo, guitar});
    return files;
}

// `file` picks which bytes are written as well as the name they are written under; a name other
// than notes.chart gets the MIDI bytes.
void loadAndBuild(benchmark::State& state, const std::string& file)
{
    const SameNotes files = sameNotes();
    fbz::test::TempDir dir;
    const std::string path = dir.file(file);
    if (file == "notes.chart")
        fbz::test::writeBytes(path,
                              std::vector<std::uint8_t>(files.chart.begin(), files.chart.end()));
    else
        fbz::test::writeBytes(path, files.midi);
    std::size_t built = 0;
    for (auto _ : state) {
        // The chart is made anew in each iteration, so reading the file is timed together with
        // building the notes.
        fbz::Chart chart(path);
        fbz::buildNotes(chart, 3);
        built = chart.notes[0].size();
        benchmark::DoNotOptimize(chart.notes[0].data());
    }
    // Checked once, after the loop, on the count of the last iteration; the same count scales the
    // items per second.
    if (built < kNoteCount)
        state.SkipWithError("wrong note count");
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(built));
}

void loadAndBuild10000NotesFromNotesChart(benchmark::State& state)
{
    loadAndBuild(state, "notes.chart");
}
BENCHMARK(loadAndBuild10000NotesFromNotesChart)->Unit(benchmark::kMillisecond);

void loadAndBuild10000NotesFromNotesMid(benchmark::State& state)
{
    loadAndBuild(state, "notes.mid");
}
BENCHMARK(loadAndBuild10000NotesFromNotesMid)->Unit(benchmark::kMillisecond);

} // namespace
