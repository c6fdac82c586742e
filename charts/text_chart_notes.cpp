/*
 * Turns the raw ticks of a parsed text chart into timed notes for one difficulty. The tempo map is
 * built first, because each note's start and end in seconds is looked up in it. Each available
 * instrument's notes are then sorted, freed of repeats and timed, their sustains are cut, and
 * hammer-ons are marked before the chart's own flags are applied. Results go into the Chart passed
 * in, and its parsed text stays unchanged.
 */
#include "charts/text_chart_notes.h"

#include "charts/note_rules.h"

#include <algorithm>

namespace fbz
{
namespace
{

constexpr double kSecondsPerMinute = 60.0;
constexpr double kMilliBeatsPerBeat = 1000.0;
// The tempo a chart without any tempo line plays at, beats per minute x 1000.
constexpr std::uint32_t kDefaultMilliBeatsPerMinute = 120000;

// For example 120000 at resolution 192 is 120 beats per minute, 23040 ticks per minute, so 384
// ticks per second. The first division is by a double, so fractions of a beat are kept.
double ticksPerSecondOf(std::uint32_t milliBeatsPerMinute, std::int32_t resolution)
{
    return milliBeatsPerMinute / kMilliBeatsPerBeat * resolution / kSecondsPerMinute;
}

// Like a MIDI file's tempo map, the first tempo holds from tick 0 whatever tick it stands at.
void buildTempoMap(Chart& chart)
{
    std::vector<TextChartTempo> tempos = chart.text.tempos;
    // Tempo lines are stored in file order, which need not be tick order. The stable sort keeps
    // lines at the same tick in the order they were written.
    std::stable_sort(
        tempos.begin(), tempos.end(),
        [](const TextChartTempo& a, const TextChartTempo& b) { return a.tick < b.tick; });
    if (tempos.empty())
        tempos.push_back({0, kDefaultMilliBeatsPerMinute});
    chart.tempoMap.clear();
    for (const TextChartTempo& tempo : tempos) {
        appendTempoEntry(chart, tempo.tick,
                         ticksPerSecondOf(tempo.milliBeatsPerMinute, chart.ticksPerBeat));
    }
    chart.lastTempoIndex = static_cast<std::int32_t>(chart.tempoMap.size()) - 1;
}

bool byTick(const TextChartNote& a, const TextChartNote& b)
{
    return a.tick < b.tick;
}

// The notes in start order (file order within a tick), a repeated fret at one tick once.
std::vector<TextChartNote> notesInOrder(const TextChartPart& part)
{
    std::vector<TextChartNote> sorted = part.notes;
    std::stable_sort(sorted.begin(), sorted.end(), byTick);
    std::vector<TextChartNote> unique;
    unique.reserve(sorted.size());
    for (const TextChartNote& note : sorted) {
        bool repeated = false;
        // Walks back only over the notes already kept at this tick, which the sort has put side by
        // side. Of two notes on one fret at one tick the first in the file stays, with its length,
        // even if the second is longer.
        for (auto it = unique.rbegin(); it != unique.rend() && it->tick == note.tick; ++it)
            repeated = repeated || it->fret == note.fret;
        if (!repeated)
            unique.push_back(note);
    }
    return unique;
}

// A sustain that runs into the next note on its fret ends where that note starts.
void cutOverlappingSustains(std::vector<ChartNote>& notes, const std::vector<TempoEntry>& tempoMap)
{
    std::size_t nextOnFret[kFretCount];
    // The list's size stands for "no later note on this fret".
    std::fill(std::begin(nextOnFret), std::end(nextOnFret), notes.size());
    // Runs from last to first, so nextOnFret holds the nearest later note on each fret. A note
    // from tick 0 to 300 with the next on its fret at 192 ends at 192, and its end in seconds is
    // worked out again to match.
    for (std::size_t i = notes.size(); i-- > 0;) {
        ChartNote& note = notes[i];
        const std::size_t next = nextOnFret[note.fret];
        if (next < notes.size() && notes[next].startTick < note.endTick) {
            note.endTick = notes[next].startTick;
            note.end = secondsAtTick(tempoMap, note.endTick);
        }
        nextOnFret[note.fret] = i;
    }
}

// Flags change single notes only: a chord is always strummed.
void applyFlags(std::vector<ChartNote>& notes, const TextChartPart& part)
{
    std::vector<std::uint32_t> flips = part.flipTicks;
    std::vector<std::uint32_t> hammerOns = part.hammerOnTicks;
    // binary_search needs sorted ticks, and the part is const, so copies are sorted. A flag
    // repeated at one tick still acts once.
    std::sort(flips.begin(), flips.end());
    std::sort(hammerOns.begin(), hammerOns.end());
    for (ChartNote& note : notes) {
        if (note.inChord)
            continue;
        // The hammer-on flag wins: a note with both flags is a hammer-on and is not flipped back.
        if (std::binary_search(hammerOns.begin(), hammerOns.end(), note.startTick))
            note.hammerOn = true;
        else if (std::binary_search(flips.begin(), flips.end(), note.startTick))
            note.hammerOn = !note.hammerOn;
    }
}

std::vector<ChartNote> buildNoteList(const Chart& chart, const TextChartPart& part)
{
    const std::vector<TextChartNote> source = notesInOrder(part);
    std::vector<ChartNote> notes;
    notes.reserve(source.size());
    std::int32_t strumCounter = 0;
    for (const TextChartNote& text : source) {
        appendNote(notes, text.fret, secondsAtTick(chart.tempoMap, text.tick), text.tick,
                   strumCounter);
        ChartNote& note = notes.back();
        // Held at the highest tick instead of wrapping: tick 4294967000 with length 500 ends at
        // 4294967295, not before its own start.
        note.endTick = text.length > UINT32_MAX - text.tick ? UINT32_MAX : text.tick + text.length;
        note.end = text.length == 0 ? note.start : secondsAtTick(chart.tempoMap, note.endTick);
    }
    // Needs every note's start and end, so it waits until the list is complete.
    cutOverlappingSustains(notes, chart.tempoMap);
    markHammerOns(notes, chart.ticksPerBeat);
    // Must follow markHammerOns, since a flip inverts what that call decided.
    applyFlags(notes, part);
    return notes;
}

} // namespace

void buildTextChartNotes(Chart& chart, int difficulty)
{
    // Set before the tempo map and the notes are built, as both read ticksPerBeat.
    chart.ticksPerBeat = chart.text.resolution;
    buildTempoMap(chart);
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        // An instrument that is not available keeps whatever notes and last index the chart
        // already held.
        if (!chart.available[instrument][difficulty])
            continue;
        chart.notes[instrument] = buildNoteList(chart, chart.text.parts[instrument][difficulty]);
        // An empty list gives -1.
        chart.lastIndex[instrument] = static_cast<std::int32_t>(chart.notes[instrument].size()) - 1;
    }
}

} // namespace fbz
