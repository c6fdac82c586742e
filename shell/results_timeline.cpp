/*
 * Replaces the moments of an earlier song with this timeline's; a wrong strum adds one miss, so
 * two missed notes plus one give 3.
 */
#include "shell/results_timeline.h"

#include <algorithm>

namespace fbz
{

void takeTimeline(SongResults& results, const SongTimeline& timeline)
{
    results.highestLevel = timeline.highestLevel;
    results.moments.clear();
    for (const TimelineEvent& event : timeline.events)
        results.moments.push_back(
            {event.seconds, event.hits, event.missedNotes + (event.wrongStrum ? 1 : 0)});
    results.songSeconds = std::max(0.0, timeline.lastSeconds);
}

} // namespace fbz
