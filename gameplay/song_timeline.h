#pragma once

#include "net/score_record.h"

#include <cstdint>
#include <vector>

namespace fbz
{

// What changed in the local score at one moment of the song: notes hit, notes that passed
// unhit, and whether a strum that hit nothing broke the streak.
struct TimelineEvent {
    float seconds = 0.0f; // song time, from the start of the audio
    std::uint16_t hits = 0;
    std::uint16_t missedNotes = 0;
    bool wrongStrum = false;
};

// The local player's song as it went: the events in time order and the highest multiplier
// level reached. Filled once per frame from the score record.
struct SongTimeline {
    std::vector<TimelineEvent> events;
    std::int32_t highestLevel = 1;
    double lastSeconds = 0.0; // song time of the last frame seen
    ScoreRecord last;         // the record of the last frame seen
};

// A new song: nothing happened yet.
void startTimeline(SongTimeline& timeline);

// One frame's record at song time `seconds`: appends an event when notes were hit or missed
// or the streak was broken by a strum since the last frame.
void noteFrame(SongTimeline& timeline, const ScoreRecord& record, double seconds);

} // namespace fbz
