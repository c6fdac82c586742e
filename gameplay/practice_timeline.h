#pragma once
// The timeline of a practice loop: one section's notes repeated pass after pass on one
// unrolled line of ticks, so that the notes of the next pass travel down the highway while
// the last one still plays, and the clock that runs slower by the practice speed.
#include "charts/chart.h"
#include "charts/section_markers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fbz
{

// The notes of a section: those of the instrument's list that start within it.
struct PracticeNotes {
    std::vector<ChartNote> notes; // in chart order
    std::int32_t firstChord = 0;  // chord number of the section's first note
    std::int32_t chordSpan = 0;   // chord numbers one pass takes
    double passTicks = 0;         // ticks one pass takes: from the loop's start to its end
};

PracticeNotes practiceNotes(const std::vector<ChartNote>& notes, const PracticeLoop& loop);

// A note of one pass on the unrolled line: its tick, and a chord number that goes on
// counting from pass to pass, as the judgement expects of a song.
struct PassNote {
    double tick = 0;
    std::int32_t chordIndex = 0;
    const ChartNote* note = nullptr;
};

// The walk over the passes: the next note to release.
struct PracticeRelease {
    std::int32_t pass = 0;
    std::size_t index = 0;
};

// The next note whose tick on the unrolled line is before `releaseTick`, advancing the walk;
// false when none is due yet (or the section has no notes).
bool nextDueNote(const PracticeNotes& notes, PracticeRelease& release, double releaseTick,
                 PassNote* due);

// The tick on the unrolled line at `songSeconds` of pass `pass`.
double practiceTick(const Chart& chart, const PracticeLoop& loop, std::int32_t pass,
                    double songSeconds);

// Song seconds `wallSeconds` after a pass's audio began: the song runs at the practice speed.
double practiceSongSeconds(const PracticeLoop& loop, double wallSeconds);

// The song second from which the first pass's notes travel before its audio begins: leadTicks
// before the loop's start, so that the section's first notes are on the highway in time.
double practiceLeadInStart(const Chart& chart, const PracticeLoop& loop, double leadTicks);

} // namespace fbz
