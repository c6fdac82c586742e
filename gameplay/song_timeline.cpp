#include "gameplay/song_timeline.h"

#include <algorithm>
#include <limits>

namespace fbz
{

namespace
{

std::uint16_t countOf(std::int32_t difference)
{
    const std::int32_t most = std::numeric_limits<std::uint16_t>::max();
    return static_cast<std::uint16_t>(std::clamp(difference, 0, most));
}

} // namespace

void startTimeline(SongTimeline& timeline)
{
    timeline = SongTimeline{};
}

void noteFrame(SongTimeline& timeline, const ScoreRecord& record, double seconds)
{
    const ScoreRecord& last = timeline.last;
    TimelineEvent event;
    event.seconds = static_cast<float>(seconds);
    event.hits = countOf(record.hits - last.hits);
    event.missedNotes = countOf((record.judged - record.hits) - (last.judged - last.hits));
    // A streak that fell to nothing while no note passed was broken by a strum.
    event.wrongStrum = event.missedNotes == 0 && last.streak > 0 && record.streak == 0;
    if (event.hits > 0 || event.missedNotes > 0 || event.wrongStrum)
        timeline.events.push_back(event);
    const std::int32_t level = record.level; // a packed field binds to no reference
    timeline.highestLevel = std::max(timeline.highestLevel, level);
    timeline.last = record;
    timeline.lastSeconds = seconds;
}

} // namespace fbz
