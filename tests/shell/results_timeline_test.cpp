// The local song's timeline as the results strip shows it: its hits and misses (a broken
// streak is a miss) in equal stretches of the song.
#include "shell/results_timeline.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

TEST(SongTimeline, StripBucketsCutTheSongIntoEqualStretches)
{
    SongTimeline timeline;
    timeline.events = {{0.0f, 1, 0, false}, {4.9f, 2, 1, false},  {5.0f, 3, 0, false},
                       {9.99f, 0, 0, true}, {12.0f, 1, 0, false}, // past the end: the last
                       {-1.0f, 1, 0, false}};                     // from the lead-in: the first
    SongResults results;
    takeTimeline(results, timeline);
    const std::vector<StripBucket> buckets = stripBuckets(results.moments, 10.0, 2);
    ASSERT_EQ(buckets.size(), 2u);
    EXPECT_EQ(buckets[0].hits, 4);
    EXPECT_EQ(buckets[0].misses, 1);
    EXPECT_EQ(buckets[1].hits, 4);
    EXPECT_EQ(buckets[1].misses, 1);
    EXPECT_TRUE(stripBuckets(results.moments, 10.0, 0).empty());
    // A song that never ran still has its stretches.
    EXPECT_EQ(stripBuckets(results.moments, 0.0, 3).size(), 3u);
}

TEST(SongTimeline, TheResultsTakeTheHighestLevelAndTheSongsLengthOfTheLastSong)
{
    SongTimeline timeline;
    timeline.events = {{1.0f, 2, 0, false}};
    timeline.highestLevel = 3;
    timeline.lastSeconds = 42.5;
    SongResults results;
    takeTimeline(results, timeline);
    EXPECT_EQ(results.highestLevel, 3);
    EXPECT_DOUBLE_EQ(results.songSeconds, 42.5);

    // A window closed in the lead-in: the song never reached its audio.
    SongTimeline leadIn;
    leadIn.lastSeconds = -2.0;
    takeTimeline(results, leadIn);
    EXPECT_EQ(results.highestLevel, 1);
    EXPECT_DOUBLE_EQ(results.songSeconds, 0.0);
    EXPECT_TRUE(results.moments.empty()) << "the song before leaves nothing behind";
}

} // namespace
} // namespace fbz
