/*
 * Checks the score record by itself, without a highway. Recorded hits, strum misses and passed
 * notes drive the streak, level and judged counts, and accuracyPercent and hudLines turn those
 * fields into what is displayed. Sustain points are computed separately from two depths, the level
 * and the speed multiplier.
 */
#include "gameplay/score.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace fbz
{
namespace
{

// The level is 1 plus one for each full ten of streak, capped at 4: 19 hits give 2, 20 give 3, and
// 40 still give 4.
TEST(ScoreLevel, RisesAtEveryTenthNoteOfStreakUpToFour)
{
    struct Case {
        int hitsInARow;
        int level;
    };
    const Case cases[] = {{9, 1}, {10, 2}, {19, 2}, {20, 3}, {29, 3}, {30, 4}, {40, 4}, {100, 4}};
    for (const Case& c : cases) {
        ScoreRecord record;
        for (int i = 0; i < c.hitsInARow; ++i)
            recordHit(record);
        EXPECT_EQ(int{record.level}, c.level) << c.hitsInARow << " hits";
        EXPECT_EQ(int{record.streak}, c.hitsInARow);
        EXPECT_EQ(int{record.hits}, c.hitsInARow);
        EXPECT_EQ(int{record.judged}, c.hitsInARow);
    }
}

TEST(ScoreLevel, MissesResetStreakAndLevelButKeepBestStreak)
{
    ScoreRecord record;
    for (int i = 0; i < 25; ++i)
        recordHit(record);
    recordStrumMiss(record);
    EXPECT_EQ(int{record.streak}, 0);
    EXPECT_EQ(int{record.level}, 1);
    EXPECT_EQ(int{record.bestStreak}, 25);
    EXPECT_EQ(int{record.judged}, 25) << "a strum miss judges nothing";

    recordPassedNote(record);
    EXPECT_EQ(int{record.judged}, 26) << "a note passing unhit is judged";
    EXPECT_EQ(int{record.hits}, 25);

    // Ten hits from zero reach level 2 but stay below the best streak of 25, which therefore does
    // not move.
    for (int i = 0; i < 10; ++i)
        recordHit(record);
    EXPECT_EQ(int{record.level}, 2) << "the level climbs again from the new streak";
    EXPECT_EQ(int{record.bestStreak}, 25);
}

TEST(ScoreAccuracy, TruncatedPercentOfJudgedNotes)
{
    struct Case {
        int hits;
        int judged;
        int percent;
    };
    // 2 of 3 is 66.67 percent and shows as 66. Nothing judged yet gives 0 rather than a division
    // by zero.
    const Case cases[] = {{3, 4, 75}, {0, 0, 0}, {2, 3, 66}, {0, 5, 0}, {7, 7, 100}};
    for (const Case& c : cases) {
        ScoreRecord record;
        record.hits = c.hits;
        record.judged = c.judged;
        EXPECT_EQ(accuracyPercent(record), c.percent) << c.hits << "/" << c.judged;
    }
}

TEST(ScoreDisplay, FiveLinesWithTruncatedScoreAndAccuracy)
{
    ScoreRecord record;
    record.score = 812.9;
    record.streak = 3;
    record.bestStreak = 17;
    record.level = 2;
    record.hits = 3;
    record.judged = 4;
    const auto lines = hudLines(record, L"Ana");
    EXPECT_EQ(lines[0], L"Ana");
    EXPECT_EQ(lines[1], L"Score 812");
    EXPECT_EQ(lines[2], L"Streak 3(17)");
    EXPECT_EQ(lines[3], L"Level 2");
    EXPECT_EQ(lines[4], L"Accuracy 75");

    EXPECT_EQ(hudLines(ScoreRecord(), L"x")[4], L"Accuracy 0");
}

// Extreme values must not reach a plain conversion to int, which is undefined in C++ for NaN or a
// double out of range. NaN shows as 0 and 1e300 is held at the largest 32-bit int. The accuracy
// text is not compared here; hits and judged merely have to get through formatting.
TEST(ScoreDisplay, ReportedNonsenseFromAPeerStillFormats)
{
    ScoreRecord record;
    record.score = std::numeric_limits<double>::quiet_NaN();
    record.hits = 2147483647;
    record.judged = -1;
    const auto lines = hudLines(record, std::wstring(5000, L'n'));
    EXPECT_EQ(lines[0].size(), 1023u) << "the name is cut to the line buffer";
    EXPECT_EQ(lines[1], L"Score 0");
    record.score = 1e300;
    EXPECT_EQ(hudLines(record, L"")[1], L"Score 2147483647");
}

// Points are the length travelled times level, divided by the multiplier. At speed 1 the tail is
// 41.14 units long, worth 82.29 at level 2; at speed 2 it is 82.29 units long, and the division by
// 2 brings back the same points.
TEST(ScoreSustain, A480TickTailAtLevel2IsWorthTheSameAtAnySpeed)
{
    // A tail of 480 ticks is 480 x 300 / leadTicks units long, leadTicks = 3500 / multiplier.
    for (double multiplier : {1.0, 1.5, 2.0, 3.7}) {
        const double tailLength = 480.0 * 300.0 / (3500.0 / multiplier);
        const double points = sustainPoints(-300.0, -300.0 - tailLength, 2, multiplier);
        EXPECT_NEAR(points, 480.0 * 300.0 / 3500.0 * 2.0, 1e-9) << multiplier;
        EXPECT_NEAR(points, 82.2857, 1e-3);
    }
}

} // namespace
} // namespace fbz
