/*
 * Runs updateSustains over a highway of plain note records and checks when a released fret ends a
 * sustain and how many points a held tail earns. Each test plants a note already marked as hit,
 * moves its depth or sets a release flag by hand, and calls the pass once per simulated frame. The
 * line lies at -300 and depths fall as a note advances, so a head at -350 has 50 units of tail
 * behind it. The score and the note's scoring mark carry over from one call to the next, so the
 * order of moves and calls decides the result.
 */
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

// The scoring mark of a note just struck: above the line.
constexpr double kStruckMark = -299.0;

class Sustain : public JudgementTest
{
  protected:
    // A note hit on `fret` by a strum and sustained, its head at `depth`; returns its index.
    int hitNote(int fret, double depth, double tailLength, int chord = 0)
    {
        const int index = place(fret, depth, chord, false, tailLength);
        at(fret, index).status = NoteStatus::Hit;
        at(fret, index).sustainMark = kStruckMark;
        // held stores the note's index in its lane; 0 is a valid index, so an empty fret is marked
        // by kNoNote instead.
        highway.held[fret] = index;
        return index;
    }
};

TEST_F(Sustain, ReleaseDropsOnlyWithTheHeadOutOfTheWindowAndMoreThanAWindowOfTailLeft)
{
    struct Case {
        const char* what;
        double depth;
        double tail;
        bool dropped;
    };
    // The window is 14 units at multiplier 1. A tail of 100 ends when the head reaches -400, so a
    // release drops the note between -314 and -386, both ends excluded: at -385 there are 15 units
    // left and it drops, at -386 exactly 14 are left and it stays.
    const Case cases[] = {
        {"mid-tail", -350, 100, true},
        {"head still in the window", -310, 100, false},
        {"head before the line in the window", -290, 100, false},
        {"last window of tail", -390, 100, false},
        {"exactly a window of tail left", -386, 100, false},
        {"just over a window of tail left", -385, 100, true},
        {"head exactly a window past the line", -314, 100, false},
    };
    for (const Case& c : cases) {
        fresh();
        hitNote(0, c.depth, c.tail);
        input.released[0] = 1;
        EXPECT_EQ(updateSustains(highway, input, 1.0, outcomes), c.dropped) << c.what;
        EXPECT_EQ(highway.held[0] == kNoNote, c.dropped) << c.what;
        // The flag is used up even when the release is ignored; otherwise it could drop the note
        // in a later frame.
        EXPECT_EQ(input.released[0], 0) << c.what;
        EXPECT_EQ(outcomes, c.dropped ? HighwayOutcomes{glowOff(0)} : HighwayOutcomes{}) << c.what;
    }
}

TEST_F(Sustain, DropEndsTheWholeChordButNotOtherChords)
{
    hitNote(0, -350, 100, 7);
    const int partner = hitNote(2, -350, 100, 7);
    // Same depth and tail as the dropped chord, so the chord number alone can keep this note
    // sustained.
    const int other = hitNote(4, -350, 100, 6);
    input.released[0] = 1;
    ASSERT_TRUE(updateSustains(highway, input, 1.0, outcomes));
    EXPECT_EQ(highway.held[0], kNoNote);
    EXPECT_EQ(highway.held[2], kNoNote);
    EXPECT_EQ(highway.held[4], other);
    EXPECT_EQ(at(2, partner).status, NoteStatus::Hit) << "the partner is not judged again";
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOff(2), glowOff(0)}));
}

TEST_F(Sustain, ADropStopsThePassAndLeavesLaterReleasesForTheNextFrame)
{
    hitNote(0, -350, 100, 1);
    hitNote(3, -350, 100, 2);
    input.released[0] = input.released[3] = 1;
    ASSERT_TRUE(updateSustains(highway, input, 1.0, outcomes));
    // This 0 is the note's index, so fret 3 is still sustaining after the first call.
    EXPECT_EQ(highway.held[3], 0);
    EXPECT_EQ(input.released[3], 1);
    EXPECT_TRUE(updateSustains(highway, input, 1.0, outcomes));
    EXPECT_EQ(highway.held[3], kNoNote);
}

TEST_F(Sustain, A480TickTailAtLevel2EarnsAbout82PointsAtAnySpeed)
{
    for (double multiplier : {1.0, 2.0, 3.0}) {
        fresh();
        // At multiplier 1 a tick is 0.0857 units and the tail 41.14 units; at 2 both double. The
        // points must come out as 41.14 * 2 = 82.29 each time, so the pass has to divide the
        // distance by the multiplier.
        const double unitsPerTick = 300.0 / (3500.0 / multiplier);
        const double tail = 480 * unitsPerTick;
        highway.score.level = 2;
        const int note = hitNote(1, -295, tail);
        // The steps run 60 units past the end of the tail and do not land on it, so the last
        // scoring frame has to be cut off at the tail's end.
        for (double depth = -295; depth > -300 - tail - 60; depth -= 3.7) {
            at(1, note).depth = depth;
            updateSustains(highway, input, multiplier, outcomes);
        }
        EXPECT_NEAR(highway.score.score, 480 * 300.0 / 3500.0 * 2, 1e-6) << multiplier;
    }
}

TEST_F(Sustain, LateHitStillScoresTheWholeTailFromTheLine)
{
    // The head is already 10 units past the line when hit. Those 10 units count as well, giving 50
    // points and not 40.
    const int note = hitNote(3, -310, 50);
    for (double depth = -310; depth > -400; depth -= 5) {
        at(3, note).depth = depth;
        updateSustains(highway, input, 1.0, outcomes);
    }
    EXPECT_NEAR(highway.score.score, 50.0, 1e-9);
}

TEST_F(Sustain, PointsFollowTheLevelInForceEachFrame)
{
    const int note = hitNote(0, -300, 100);
    at(0, note).depth = -301;
    updateSustains(highway, input, 1.0, outcomes); // settles the mark on the line
    at(0, note).depth = -350;
    updateSustains(highway, input, 1.0, outcomes);
    // The new level applies from the next call on: -300 to -350 earns 50 * 1, then -350 to -400
    // earns 50 * 3, 200 in all.
    highway.score.level = 3;
    at(0, note).depth = -400;
    updateSustains(highway, input, 1.0, outcomes);
    EXPECT_NEAR(highway.score.score, 50.0 * 1 + 50.0 * 3, 1e-9);
}

TEST_F(Sustain, NothingIsScoredBeforeTheHeadReachesTheLine)
{
    const int note = hitNote(2, -288, 100);
    // The last depth, -299.5, is already past the starting mark of -299. Measuring from the mark
    // without regard to the line would give half a point here.
    for (double depth : {-288.0, -292.0, -296.0, -299.5}) {
        at(2, note).depth = depth;
        updateSustains(highway, input, 1.0, outcomes);
        EXPECT_EQ(double{highway.score.score}, 0.0) << depth;
    }
    at(2, note).depth = -305;
    updateSustains(highway, input, 1.0, outcomes);
    EXPECT_EQ(double{highway.score.score}, 0.0)
        << "the frame that crosses the line sets the mark on it";
    // The frame at -305 earned nothing but left the mark at -300, so this one pays for all 10
    // units and the first 5 are not lost.
    at(2, note).depth = -310;
    updateSustains(highway, input, 1.0, outcomes);
    EXPECT_NEAR(highway.score.score, 10.0, 1e-9) << "from the line down";
}

} // namespace
} // namespace fbz
