/*
 * Repeats one section on a single growing line of ticks: the section is copied once, then notes
 * and clock are both shifted by pass times the loop's tick length, which keeps them aligned.
 */
#include "gameplay/practice_timeline.h"

#include <algorithm>

namespace fbz
{

PracticeNotes practiceNotes(const std::vector<ChartNote>& notes, const PracticeLoop& loop)
{
    PracticeNotes section;
    section.passTicks = loop.endTick - loop.startTick;
    for (const ChartNote& note : notes) {
        // The end is exclusive because a note on endTick would share its tick with the next pass's
        // startTick.
        if (note.startTick >= loop.sectionTick && note.startTick < loop.endTick)
            section.notes.push_back(note);
    }
    if (!section.notes.empty()) {
        section.firstChord = section.notes.front().chordIndex;
        section.chordSpan = section.notes.back().chordIndex - section.firstChord + 1;
    }
    return section;
}

bool nextDueNote(const PracticeNotes& notes, PracticeRelease& release, double releaseTick,
                 PassNote* due)
{
    // Indexing an empty list would be invalid, and a pass of no length would keep notes due
    // forever.
    if (notes.notes.empty() || notes.passTicks <= 0)
        return false;
    const ChartNote& note = notes.notes[release.index];
    // With passTicks 1920, a note at tick 2400 falls due at 2400, 4320 and 6240.
    const double tick = note.startTick + release.pass * notes.passTicks;
    if (tick >= releaseTick)
        return false;
    due->tick = tick;
    due->chordIndex = note.chordIndex + release.pass * notes.chordSpan;
    due->note = &note;
    if (++release.index == notes.notes.size()) {
        release.index = 0;
        ++release.pass;
    }
    return true;
}

double practiceTick(const Chart& chart, const PracticeLoop& loop, std::int32_t pass,
                    double songSeconds)
{
    return pass * (loop.endTick - loop.startTick) + tickAtSeconds(chart.tempoMap, songSeconds);
}

double practiceSongSeconds(const PracticeLoop& loop, double wallSeconds)
{
    return std::min(loop.startSeconds + wallSeconds * loop.speed, loop.endSeconds);
}

double practiceLeadInStart(const Chart& chart, const PracticeLoop& loop, double leadTicks)
{
    return secondsAtTick(chart.tempoMap, loop.startTick - leadTicks);
}

} // namespace fbz
