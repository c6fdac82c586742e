/*
 * Checks how judgeFretChange hits hammer-on notes from fret movements without a strum, and what a
 * strum does to such notes. The tests build a streak with recordHit, place notes by depth, and
 * send key codes through applyKeyEvent, which sets the flags in input that the judgement then
 * reads. A hit takes a running streak, a hammer-on close to the line at -300, no earlier chord
 * still pending, and a movement on each fret of the chord.
 */
#include "gameplay/judgement.h"
#include "gameplay/score.h"
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

constexpr std::uint8_t kF1 = 0x70, kF2 = 0x71, kF3 = 0x72;

class HammerOn : public JudgementTest
{
  protected:
    void onStreak(int streak)
    {
        for (int i = 0; i < streak; ++i)
            recordHit(stage->score);
    }
    // Builds a mask with bit n set while fret n sustains a note, so frets 0 and 2 give 5.
    // applyKeyEvent needs it because a release treats sustaining frets differently from idle ones.
    std::uint8_t sustainedFrets() const
    {
        std::uint8_t mask = 0;
        for (int fret = 0; fret < 5; ++fret)
            if (stage->heldNotes[fret])
                mask |= 1u << fret;
        return mask;
    }
    void key(std::uint8_t code, bool down) { applyKeyEvent(input, code, down, sustainedFrets()); }
};

TEST_F(HammerOn, DuringAStreakIsHitByTheFretAloneAndALaterStrumHasNoEffect)
{
    onStreak(3);
    Note* note = place(1, -302, 5, true);
    stage->nextChord = 5;
    key(kF2, true);
    ASSERT_EQ(judgeFretChange(*stage, input), kHit);
    EXPECT_EQ(note->state, 1);
    EXPECT_EQ(stage->heldNotes[1], note);
    EXPECT_EQ(stage->nextChord, 6);
    EXPECT_EQ(input.pressed[1], 0) << "the judgement consumes the press";

    // The strum that follows a fret hit is absorbed and not counted as a miss. The state goes from
    // 1, hit by fret, to a higher value.
    EXPECT_EQ(judgeStrum(*stage, input), kNoEffect) << "strumming the hit hammer-on";
    EXPECT_GT(note->state, 1);
}

TEST_F(HammerOn, WithoutAStreakNeedsAStrum)
{
    Note* note = place(1, -302, 0, true);
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(*stage, input), kNoEffect);
    // The press is used up although nothing was hit, so the strum below has to score the note by
    // itself.
    EXPECT_EQ(input.pressed[1], 0);
    EXPECT_EQ(note->state, 0);
    EXPECT_EQ(judgeStrum(*stage, input), kHit);
    EXPECT_EQ(note->state, 2);
}

TEST_F(HammerOn, PlainNotesAndFarNotesAreNotTakenByAFret)
{
    struct Case {
        const char* what;
        bool hammerOn;
        double depth;
    };
    const Case cases[] = {{"not a hammer-on", false, -300}, {"outside the window", true, -250}};
    for (const Case& c : cases) {
        freshStage();
        Note* note = place(2, c.depth, 0, c.hammerOn);
        onStreak(1);
        key(kF3, true);
        EXPECT_EQ(judgeFretChange(*stage, input), kNoEffect) << c.what;
        EXPECT_EQ(note->state, 0) << c.what;
        EXPECT_EQ(input.pressed[2], 0) << c.what;
    }
}

TEST_F(HammerOn, PullOffOntoAHeldLowerFretIsHit)
{
    onStreak(2);
    key(kF1, true);
    key(kF3, true);
    // Clears the presses left from setting up, so that the pull-off is judged from the release
    // flags.
    input.pressed[0] = input.pressed[2] = 0;
    Note* note = place(0, -299, 3, true);
    stage->nextChord = 3;
    key(kF3, false); // fret 1 sustains nothing, so it is released too
    EXPECT_EQ(input.released[0], 1);
    ASSERT_EQ(judgeFretChange(*stage, input), kHit);
    EXPECT_EQ(note->state, 1);
}

TEST_F(HammerOn, ChordNeedsEveryFretToMove)
{
    onStreak(2);
    place(0, -300, 1, true);
    place(1, -300, 1, true);
    stage->nextChord = 1;
    key(kF1, true);
    EXPECT_EQ(judgeFretChange(*stage, input), kNoEffect);
    // An incomplete chord is the case where a refused press is kept: the second key completes the
    // chord only because fret 0 is still flagged.
    EXPECT_EQ(input.pressed[0], 1) << "flags stay for the partner fret";
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(*stage, input), kHit);
}

TEST_F(HammerOn, NeverSkipsChords)
{
    onStreak(2);
    // Chord 1 is still 100 units short of the line and pending, so a fret may not take chord 2. A
    // strum may jump ahead and grey the skipped chord; a fret change may not.
    Note* pending = place(4, -200, 1);
    Note* hammer = place(1, -300, 2, true);
    stage->nextChord = 1;
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(*stage, input), kNoEffect);
    EXPECT_EQ(hammer->state, 0);
    EXPECT_EQ(pending->missed, 0);
    EXPECT_EQ(stage->nextChord, 1);
}

TEST_F(HammerOn, NoMovedFretLeavesTheFlagsAlone)
{
    onStreak(2);
    place(1, -300, 0, true);
    EXPECT_EQ(judgeFretChange(*stage, input), kNoEffect);
}

} // namespace
} // namespace fbz
