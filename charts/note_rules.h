#pragma once
// The rules every chart format shares: the tempo map and, once the notes are in start order,
// strums and chords, the natural hammer-on rule and the marks that force a note's kind.
#include "charts/chart.h"

#include <cstdint>
#include <vector>

namespace fbz
{

// Marker notes above a difficulty's five frets: base + 5 held over a note's start forces a
// hammer-on, base + 6 forces a strum.
constexpr int kForcedHammerOnOffset = 5;
constexpr int kForcedStrumOffset = 6;

// Ticks [start, end) a marker is held.
struct ForcedSpan {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
};

// Appends a tempo change at `tick` to the chart's tempo map, timed from the tempo before it.
// The first tempo holds from tick 0 (at 0 seconds) whatever tick it stands at.
void appendTempoEntry(Chart& chart, std::uint32_t tick, double ticksPerSecond);

// Appends a note that starts at `seconds`: it joins the previous note's strum (both become
// chord notes) when it starts at exactly the same time, otherwise it opens the next strum.
void appendNote(std::vector<ChartNote>& notes, int fret, double seconds, std::uint32_t tick,
                std::int32_t& strumCounter);

// A note is a hammer-on when it starts at most ticksPerBeat / 3 ticks after the previous
// note's end on another fret, is no chord note and does not follow a chord that holds its
// fret; the last note also needs a single note before it.
void markHammerOns(std::vector<ChartNote>& notes, int ticksPerBeat);

// A single note whose start lies in a forced hammer-on span and in no forced strum span
// becomes a hammer-on, and the other way round; with both or neither the natural rule stays.
// Both span lists are in start order and do not overlap within a list.
void applyForcedMarks(std::vector<ChartNote>& notes, const std::vector<ForcedSpan>& hammerOn,
                      const std::vector<ForcedSpan>& strum);

} // namespace fbz
