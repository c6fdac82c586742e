// The timeline of a practice loop: the section's notes pass after pass on one line of ticks,
// chord numbers that go on counting, and a clock that runs at the practice speed.
#include "gameplay/practice_timeline.h"
#include "tests/gameplay/practice_fixture.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::steadyChart;

PracticeLoop loopOf(const Chart& chart, double sectionTick, double endTick, int speed)
{
    PracticeSection section;
    section.startTick = sectionTick;
    section.endTick = endTick;
    return practiceLoop(chart, section, speed);
}

TEST(PracticeNotesOfASection, OnlyTheSectionsNotesArePlayed)
{
    auto chart = steadyChart();
    const PracticeLoop loop = loopOf(*chart, 1000, 2000, 50); // starts at tick 40
    const PracticeNotes notes = practiceNotes(chart->notes[0], loop);
    ASSERT_EQ(notes.notes.size(), 4u) << "1000, 1250, 1500 and 1750; 2000 starts the next";
    EXPECT_EQ(notes.notes.front().startTick, 1000u);
    EXPECT_EQ(notes.notes.back().startTick, 1750u);
    EXPECT_EQ(notes.firstChord, 4);
    EXPECT_EQ(notes.chordSpan, 4);
    EXPECT_DOUBLE_EQ(notes.passTicks, 2000 - 40);
}

TEST(PracticeNotesOfASection, PassAfterPassTheNotesComeAgainLater)
{
    auto chart = steadyChart();
    const PracticeLoop loop = loopOf(*chart, 1000, 2000, 50);
    const PracticeNotes notes = practiceNotes(chart->notes[0], loop);
    PracticeRelease release;
    std::vector<PassNote> released;
    PassNote due;
    // Everything before the third pass's first note.
    const double until = 1000 + 2 * notes.passTicks;
    while (nextDueNote(notes, release, until, &due))
        released.push_back(due);
    ASSERT_EQ(released.size(), 8u);
    const struct {
        std::size_t index;
        double tick;
        std::int32_t chord;
        std::uint32_t chartTick;
    } expected[] = {{0, 1000, 4, 1000},
                    {3, 1750, 7, 1750},
                    {4, 1000 + 1960, 8, 1000},
                    {7, 1750 + 1960, 11, 1750}};
    for (const auto& e : expected) {
        EXPECT_DOUBLE_EQ(released[e.index].tick, e.tick) << e.index;
        EXPECT_EQ(released[e.index].chordIndex, e.chord) << e.index;
        EXPECT_EQ(released[e.index].note->startTick, e.chartTick) << e.index;
    }
    EXPECT_FALSE(nextDueNote(notes, release, until, &due)) << "the third pass is not due yet";
    EXPECT_TRUE(nextDueNote(notes, release, until + 1, &due));
}

TEST(PracticeNotesOfASection, ASectionWithoutNotesReleasesNothing)
{
    auto chart = steadyChart();
    const PracticeLoop loop = loopOf(*chart, 1010, 1240, 100);
    const PracticeNotes notes = practiceNotes(chart->notes[0], loop);
    PracticeRelease release;
    PassNote due;
    EXPECT_FALSE(nextDueNote(notes, release, 1e9, &due));
}

TEST(PracticeClock, TheSongRunsAtThePracticeSpeedAndTheLineGoesOnAcrossPasses)
{
    auto chart = steadyChart();
    const PracticeLoop loop = loopOf(*chart, 1000, 2000, 50);
    const struct {
        const char* label;
        double wallSeconds;
        double songSeconds;
    } clock[] = {
        {"the pass's start", 0.0, 0.04},
        {"two seconds of the timer are one of the song", 2.0, 1.04},
        {"the loop's end holds", 10.0, 2.0},
    };
    for (const auto& c : clock)
        EXPECT_NEAR(practiceSongSeconds(loop, c.wallSeconds), c.songSeconds, 1e-9) << c.label;

    // The end of one pass is the start of the next on the line of ticks.
    EXPECT_NEAR(practiceTick(*chart, loop, 0, loop.endSeconds),
                practiceTick(*chart, loop, 1, loop.startSeconds), 1e-6);
    EXPECT_NEAR(practiceTick(*chart, loop, 1, 1.5), 1500 + 1960, 1e-6);
    // The first notes travel the lead before the loop's start.
    EXPECT_NEAR(practiceLeadInStart(*chart, loop, 3500), (40 - 3500) / 1000.0, 1e-9);
}

} // namespace
} // namespace fbz
