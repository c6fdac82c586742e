// The tempo map, strums, chords and hammer-ons every chart format shares.
#include "charts/note_rules.h"

namespace fbz
{
namespace
{

// The result goes negative when the previous note is still held as this one starts, which unsigned
// ticks could not show. Such an overlap counts as close enough for a hammer-on. k must be at least
// 1.
std::int64_t gapBefore(const std::vector<ChartNote>& notes, std::size_t k)
{
    return static_cast<std::int64_t>(notes[k].startTick) - notes[k - 1].endTick;
}

// A preceding chord that holds the note's fret makes the note need a strum.
bool precedingChordHoldsFret(const std::vector<ChartNote>& notes, std::size_t k)
{
    for (std::size_t j = k - 1; j >= 1 && notes[j].inChord; --j) {
        if (notes[j].fret == notes[k].fret)
            return true;
    }
    return false;
}

// Walks the spans along notes in start order: whether `tick` lies in one of them.
class SpanCursor
{
  public:
    explicit SpanCursor(const std::vector<ForcedSpan>& spans) : spans_(spans) {}

    // Calls must come with ticks that never go down, because passed spans are dropped for good.
    // With a span of 480 to 960, ticks 480 and 959 are covered, while 960 moves on to the next
    // span.
    bool covers(std::uint32_t tick)
    {
        while (next_ < spans_.size() && spans_[next_].end <= tick)
            ++next_;
        return next_ < spans_.size() && spans_[next_].start <= tick;
    }

  private:
    const std::vector<ForcedSpan>& spans_;
    std::size_t next_ = 0;
};

} // namespace

void appendTempoEntry(Chart& chart, std::uint32_t tick, double ticksPerSecond)
{
    TempoEntry entry;
    entry.ticksPerSecond = ticksPerSecond;
    if (!chart.tempoMap.empty()) {
        const TempoEntry& previous = chart.tempoMap.back();
        entry.tick = tick;
        // At 960 ticks per second from tick 0, a change at tick 1920 is timed at 2 seconds.
        // Entries must therefore arrive in tick order, each with a rate above zero.
        entry.seconds = previous.seconds +
                        (static_cast<double>(tick) - previous.tick) / previous.ticksPerSecond;
    }
    chart.tempoMap.push_back(entry);
}

void appendNote(std::vector<ChartNote>& notes, int fret, double seconds, std::uint32_t tick,
                std::int32_t& strumCounter)
{
    ChartNote note;
    note.start = seconds;
    note.startTick = tick;
    note.fret = static_cast<std::uint8_t>(fret);
    if (notes.empty()) {
        note.chordIndex = 0;
        // Index 0 is taken here, so the next strum gets 1. Starts of 1.0, 1.0 and 1.5 seconds give
        // the chord indexes 0, 0 and 1.
        strumCounter = 1;
    } else if (notes.back().start == seconds) {
        note.chordIndex = notes.back().chordIndex;
        note.inChord = true;
        notes.back().inChord = true;
    } else {
        note.chordIndex = strumCounter++;
    }
    notes.push_back(note);
}

void markHammerOns(std::vector<ChartNote>& notes, int ticksPerBeat)
{
    // Whole ticks, rounded down: 480 ticks per beat allow a gap of 160.
    const std::int64_t threshold = ticksPerBeat / 3;
    const std::size_t n = notes.size();
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const ChartNote& previous = notes[k - 1];
        ChartNote& note = notes[k];
        if (note.startTick == previous.startTick || note.startTick == notes[k + 1].startTick ||
            gapBefore(notes, k) > threshold || note.fret == previous.fret)
            continue;
        if (previous.inChord && precedingChordHoldsFret(notes, k))
            continue;
        note.hammerOn = true;
    }
    // The loop stops one short because it looks at the following note, which the last note lacks.
    if (n >= 2) {
        const ChartNote& previous = notes[n - 2];
        ChartNote& last = notes[n - 1];
        last.hammerOn = last.startTick != previous.startTick &&
                        gapBefore(notes, n - 1) <= threshold && !previous.inChord &&
                        last.fret != previous.fret;
    }
}

void applyForcedMarks(std::vector<ChartNote>& notes, const std::vector<ForcedSpan>& hammerOn,
                      const std::vector<ForcedSpan>& strum)
{
    SpanCursor hammerOnSpans(hammerOn);
    SpanCursor strumSpans(strum);
    for (ChartNote& note : notes) {
        const bool forceHammerOn = hammerOnSpans.covers(note.startTick);
        const bool forceStrum = strumSpans.covers(note.startTick);
        if (note.inChord || forceHammerOn == forceStrum)
            continue;
        // This overwrites what markHammerOns decided, in both directions, so it has to run
        // afterwards.
        note.hammerOn = forceHammerOn;
    }
}

} // namespace fbz
