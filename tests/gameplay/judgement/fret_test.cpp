/*
 * Checks when moving a fret, without a strum, takes a hammer-on note. Tests place notes on the
 * fixture's highway, turn key events into input flags and call judgeFretChange, then look at note
 * status, the expected chord and the outcomes. A hit needs a running streak, a hammer-on inside
 * the window and a chord whose turn it is. Two tests go on to strum, since both judges work on the
 * same highway and input.
 */
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

constexpr std::uint8_t kF1 = 0x70, kF2 = 0x71, kF3 = 0x72;

class HammerOn : public JudgementTest
{
  protected:
    // Bit n is set while fret n holds a note, so sustains on frets 0 and 2 give 1 + 4 = 5. The
    // mask is built anew for each key event, because a judgement in between can start or end a
    // sustain.
    std::uint8_t sustainedFrets() const
    {
        std::uint8_t mask = 0;
        for (int fret = 0; fret < kFretCount; ++fret)
            if (highway.held[fret] != kNoNote)
                mask |= 1u << fret;
        return mask;
    }
    void key(std::uint8_t code, bool down) { applyKeyEvent(input, code, down, sustainedFrets()); }
};

TEST_F(HammerOn, DuringAStreakIsHitByTheFretAloneAndALaterStrumHasNoEffect)
{
    onStreak(3);
    const int note = place(1, -302, 5, true);
    // A fret change does not jump ahead to a later chord, so the expected chord must match the
    // note's.
    highway.nextChord = 5;
    key(kF2, true);
    ASSERT_EQ(judgeFretChange(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(1, note).status, NoteStatus::HitByFret);
    EXPECT_EQ(highway.held[1], note);
    EXPECT_EQ(highway.nextChord, 6);
    EXPECT_EQ(input.pressed[1], 0) << "the judgement consumes the press";
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOn(1), lit(1, note)}));

    outcomes.clear();
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::NoEffect) << "strumming the hit hammer-on";
    EXPECT_EQ(at(1, note).status, NoteStatus::Hit);
    EXPECT_EQ(highway.nextChord, 6);
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOff(1), glowOn(1), lit(1, note)}))
        << "the strum ends the sustain and takes the note up again";
}

TEST_F(HammerOn, WithoutAStreakNeedsAStrum)
{
    const int note = place(1, -302, 0, true);
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::NoEffect);
    EXPECT_EQ(input.pressed[1], 0);
    EXPECT_EQ(at(1, note).status, NoteStatus::Pending);
    // The refused fret change used up the press but not the hold, so the strum can still take the
    // note.
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(1, note).status, NoteStatus::Hit);
}

TEST_F(HammerOn, PlainNotesAndFarNotesAreNotTakenByAFret)
{
    struct Case {
        const char* what;
        bool hammerOn;
        double depth;
    };
    const Case cases[] = {{"not a hammer-on", false, -300},
                          {"outside the window", true, -250},
                          {"just outside the window past the line", true, -314.5}};
    for (const Case& c : cases) {
        fresh();
        const int note = place(2, c.depth, 0, c.hammerOn);
        // Must come after fresh(), which also wipes the score. One hit is streak enough, so the
        // refusals below come from the note itself.
        onStreak(1);
        key(kF3, true);
        EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::NoEffect) << c.what;
        EXPECT_EQ(at(2, note).status, NoteStatus::Pending) << c.what;
        EXPECT_EQ(input.pressed[2], 0) << c.what;
        EXPECT_TRUE(outcomes.empty()) << c.what;
    }
}

TEST_F(HammerOn, PullOffOntoAHeldLowerFretIsHit)
{
    onStreak(2);
    key(kF1, true);
    key(kF3, true);
    // With the press flags cleared, the release below is the one movement left that can cause the
    // hit.
    input.pressed[0] = input.pressed[2] = 0;
    const int note = place(0, -299, 3, true);
    highway.nextChord = 3;
    key(kF3, false); // fret 1 sustains nothing, so it is released too
    EXPECT_EQ(input.released[0], 1);
    ASSERT_EQ(judgeFretChange(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(0, note).status, NoteStatus::HitByFret);
}

TEST_F(HammerOn, ChordNeedsEveryFretToMove)
{
    onStreak(2);
    place(0, -300, 1, true);
    place(1, -300, 1, true);
    highway.nextChord = 1;
    key(kF1, true);
    EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::NoEffect);
    // If the first call cleared this flag, the chord could be hit only by moving both frets before
    // the same judgement.
    EXPECT_EQ(input.pressed[0], 1) << "flags stay for the partner fret";
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(0, 0).status, NoteStatus::HitByFret);
    EXPECT_EQ(at(1, 0).status, NoteStatus::HitByFret);
}

// Chord 1 is still 100 units short of the line, so the hammer-on of chord 2 must wait although it
// lies exactly on it. A strum may skip pending chords; a fret alone may not.
TEST_F(HammerOn, NeverSkipsChords)
{
    onStreak(2);
    const int pending = place(4, -200, 1);
    const int hammer = place(1, -300, 2, true);
    highway.nextChord = 1;
    key(kF2, true);
    EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::NoEffect);
    EXPECT_EQ(at(1, hammer).status, NoteStatus::Pending);
    EXPECT_EQ(at(4, pending).status, NoteStatus::Pending);
    EXPECT_EQ(highway.nextChord, 1);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(HammerOn, NoMovedFretLeavesTheFlagsAlone)
{
    onStreak(2);
    place(1, -300, 0, true);
    EXPECT_EQ(judgeFretChange(highway, input, outcomes), Judgement::NoEffect);
    EXPECT_EQ(at(1, 0).status, NoteStatus::Pending);
}

} // namespace
} // namespace fbz
