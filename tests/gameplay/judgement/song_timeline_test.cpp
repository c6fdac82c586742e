// The local song's hits and misses along its time: taken frame by frame from the score record.
#include "gameplay/score.h"
#include "gameplay/song_timeline.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

TEST(SongTimeline, EachFrameRecordsTheHitsMissesAndBrokenStreaksSinceTheLast)
{
    SongTimeline timeline;
    startTimeline(timeline);
    ScoreRecord record;
    noteFrame(timeline, record, 0.5); // nothing happened
    recordHit(record);
    recordHit(record);
    noteFrame(timeline, record, 1.0);
    recordPassedNote(record);
    noteFrame(timeline, record, 2.0);
    recordHit(record);
    noteFrame(timeline, record, 2.5);
    recordStrumMiss(record); // a strum that hit nothing
    noteFrame(timeline, record, 3.0);
    recordStrumMiss(record); // on no streak: nothing lost, nothing shown
    noteFrame(timeline, record, 3.5);

    ASSERT_EQ(timeline.events.size(), 4u);
    EXPECT_FLOAT_EQ(timeline.events[0].seconds, 1.0f);
    EXPECT_EQ(timeline.events[0].hits, 2);
    EXPECT_EQ(timeline.events[0].missedNotes, 0);
    EXPECT_EQ(timeline.events[1].missedNotes, 1);
    EXPECT_FALSE(timeline.events[1].wrongStrum); // the passed note broke it
    EXPECT_EQ(timeline.events[2].hits, 1);
    EXPECT_FALSE(timeline.events[2].wrongStrum);
    EXPECT_EQ(timeline.events[3].hits, 0);
    EXPECT_EQ(timeline.events[3].missedNotes, 0);
    EXPECT_TRUE(timeline.events[3].wrongStrum);
    EXPECT_DOUBLE_EQ(timeline.lastSeconds, 3.5);
}

TEST(SongTimeline, RemembersTheHighestLevelReached)
{
    SongTimeline timeline;
    startTimeline(timeline);
    ScoreRecord record;
    for (int note = 0; note < 25; ++note) {
        recordHit(record);
        noteFrame(timeline, record, note);
    }
    recordPassedNote(record);
    noteFrame(timeline, record, 30.0);
    const std::int32_t level = record.level;
    EXPECT_EQ(level, 1);
    EXPECT_EQ(timeline.highestLevel, 3);
    startTimeline(timeline);
    EXPECT_EQ(timeline.highestLevel, 1);
    EXPECT_TRUE(timeline.events.empty());
}

} // namespace
} // namespace fbz
