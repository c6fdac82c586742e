/*
 * Builds a Chart in memory from tempo changes and chords. Each call turns ticks into seconds at
 * once through the tempo map gathered so far, so the tempos that a chord spans must be added
 * before it. build() then copies the lists into a new Chart, which leaves the builder usable for
 * more.
 */
#include "tests/harness/chart_builder.h"

#include <cstdio>

namespace fbz::test
{

ChartBuilder& ChartBuilder::ticksPerBeat(std::int32_t ticks)
{
    ticksPerBeat_ = ticks;
    return *this;
}

ChartBuilder& ChartBuilder::tempo(std::uint32_t tick, double ticksPerSecond)
{
    TempoEntry entry;
    entry.tick = tick;
    entry.ticksPerSecond = ticksPerSecond;
    // Worked out before the entry is pushed, so the earlier tempos give its time: after 960 ticks
    // at 960 ticks per second, a change at tick 960 stands at 1.0 s.
    entry.seconds = tempoMap_.empty() ? 0.0 : secondsAt(tick);
    tempoMap_.push_back(entry);
    return *this;
}

// Takes the last entry at or before tick and goes on from its seconds. With 480 ticks per second
// from tick 960 (1.0 s), tick 1440 is 1.0 + 480 / 480 = 2.0 s. The map must not be empty.
double ChartBuilder::secondsAt(std::uint32_t tick) const
{
    const TempoEntry* current = &tempoMap_.front();
    for (const TempoEntry& entry : tempoMap_) {
        if (entry.tick <= tick)
            current = &entry;
    }
    return current->seconds + (tick - current->tick) / current->ticksPerSecond;
}

ChartBuilder& ChartBuilder::chord(int instrument, std::uint32_t tick,
                                  std::initializer_list<int> frets, std::uint32_t lengthTicks,
                                  bool hammerOn)
{
    // The index counts chords per instrument, and notes added by one call share it.
    const int index = chords_[instrument]++;
    for (int fret : frets) {
        ChartNote note;
        note.fret = static_cast<std::uint8_t>(fret);
        note.startTick = tick;
        note.endTick = tick + lengthTicks;
        note.start = secondsAt(tick);
        note.end = secondsAt(tick + lengthTicks);
        note.hammerOn = hammerOn;
        note.chordIndex = index;
        note.inChord = frets.size() > 1;
        notes_[instrument].push_back(note);
    }
    return *this;
}

std::unique_ptr<Chart> ChartBuilder::build() const
{
    std::FILE* quiet = std::fopen("/dev/null", "w");
    auto chart = std::make_unique<Chart>("", quiet ? quiet : stderr);
    if (quiet)
        std::fclose(quiet);
    // The stream given to the constructor is closed by now, so the chart needs a live one.
    chart->log = stderr;
    chart->ticksPerBeat = ticksPerBeat_;
    chart->tempoMap = tempoMap_;
    // An index, not a count: an empty list gives -1.
    chart->lastTempoIndex = static_cast<std::int32_t>(tempoMap_.size()) - 1;
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        chart->notes[instrument] = notes_[instrument];
        chart->lastIndex[instrument] = static_cast<std::int32_t>(notes_[instrument].size()) - 1;
    }
    return chart;
}

} // namespace fbz::test
