/*
 * Drives updateSustains with note nodes in a scene that is not drawn. Each test marks a note as
 * hit by hand, moves its node past the line at -300 as successive frames would, and reads back
 * heldNotes and the score. A release ends a sustain in the middle part of its tail and takes the
 * rest of the chord with it. Points build up call by call from the distance covered since the last
 * one, times the level at that moment.
 */
#include "gameplay/judgement.h"
#include "gameplay/score.h"
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

class Sustain : public JudgementTest
{
  protected:
    // A note hit on `fret` by a strum, its head at `depth`.
    Note* hitNote(int fret, double depth, double tailLength, int chord = 0)
    {
        Note* note = place(fret, depth, chord, false, tailLength);
        note->markHit();
        // A strum leaves state 2, whereas a hit by fret alone leaves 1.
        note->state = 2;
        stage->heldNotes[fret] = note;
        return note;
    }
    void moveTo(Note* note, double depth)
    {
        irr::core::vector3df position = note->getPosition();
        position.Z = static_cast<float>(depth);
        note->setPosition(position);
    }
};

TEST_F(Sustain, ReleaseDropsOnlyWithTheHeadOutOfTheWindowAndMoreThanAWindowOfTailLeft)
{
    struct Case {
        const char* what;
        double depth;
        double tail;
        int dropped;
    };
    // The head must be more than 14 units past the line and more than 14 units of tail must
    // remain. With a tail of 100, -385 leaves 15 and drops, -386 leaves exactly 14 and does not.
    const Case cases[] = {
        {"mid-tail", -350, 100, 1},
        {"head still in the window", -310, 100, 0},
        {"head before the line in the window", -290, 100, 0},
        {"last window of tail", -390, 100, 0},
        {"exactly a window of tail left", -386, 100, 0},
        {"just over a window of tail left", -385, 100, 1},
    };
    for (const Case& c : cases) {
        // A new stage also brings cleared input flags, so no note or release carries over from the
        // case before.
        freshStage();
        hitNote(0, c.depth, c.tail);
        input.released[0] = 1;
        EXPECT_EQ(updateSustains(*stage, input, 1.0), c.dropped) << c.what;
        EXPECT_EQ(stage->heldNotes[0] == nullptr, c.dropped == 1) << c.what;
        EXPECT_EQ(input.released[0], 0) << c.what;
    }
}

TEST_F(Sustain, DropEndsTheWholeChordButNotOtherChords)
{
    hitNote(0, -350, 100, 7);
    Note* partner = hitNote(2, -350, 100, 7);
    Note* other = hitNote(4, -350, 100, 6);
    input.released[0] = 1;
    // The result says that a drop happened and does not count notes: two sustains end here and it
    // is still 1.
    ASSERT_EQ(updateSustains(*stage, input, 1.0), 1);
    EXPECT_EQ(stage->heldNotes[0], nullptr);
    EXPECT_EQ(stage->heldNotes[2], nullptr);
    EXPECT_EQ(stage->heldNotes[4], other);
    EXPECT_EQ(partner->state, 2) << "the partner is not judged again";
}

TEST_F(Sustain, A480TickTailAtLevel2EarnsAbout82PointsAtAnySpeed)
{
    for (double multiplier : {1.0, 2.0, 3.0}) {
        freshStage();
        // Tripling the multiplier triples the length of the tail, from 41.14 to 123.43 units, but
        // the points stay at 41.14 * 2 = 82.29.
        const double unitsPerTick = 300.0 / (3500.0 / multiplier);
        const double tail = 480 * unitsPerTick;
        stage->score = ScoreRecord();
        stage->score.level = 2;
        Note* note = hitNote(1, -295, tail);
        // Starts 5 units before the line and ends 60 past the tail, so neither stretch may add
        // points.
        for (double depth = -295; depth > -300 - tail - 60; depth -= 3.7) {
            moveTo(note, depth);
            updateSustains(*stage, input, multiplier);
        }
        EXPECT_NEAR(stage->score.score, 480 * 300.0 / 3500.0 * 2, 1e-6) << multiplier;
    }
}

TEST_F(Sustain, LateHitStillScoresTheWholeTailFromTheLine)
{
    Note* note = hitNote(3, -310, 50);
    // The first call finds the head at -310 and puts the mark on the line. The following calls
    // then count from -300 to the tail's end at -350, 50 units in full.
    for (double depth = -310; depth > -400; depth -= 5) {
        moveTo(note, depth);
        updateSustains(*stage, input, 1.0);
    }
    EXPECT_NEAR(stage->score.score, 50.0, 1e-9);
}

TEST_F(Sustain, PointsFollowTheLevelInForceEachFrame)
{
    Note* note = hitNote(0, -300, 100);
    moveTo(note, -301);
    updateSustains(*stage, input, 1.0); // settles the mark on the line
    moveTo(note, -350);
    updateSustains(*stage, input, 1.0);
    // Raising the level between two calls must not revalue the 50 units already paid at level 1;
    // the next 50 earn 150.
    stage->score.level = 3;
    moveTo(note, -400);
    updateSustains(*stage, input, 1.0);
    EXPECT_NEAR(stage->score.score, 50.0 * 1 + 50.0 * 3, 1e-9);
}

} // namespace
} // namespace fbz
