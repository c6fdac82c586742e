/*
 * Checks how judgeStrum picks the chord nearest to the line at -300 within the hit window and
 * compares its notes there with the frets held, which must match exactly. A table covers the
 * result and the frets left sustaining; the separate tests cover note states, the next expected
 * chord, the streak and sustains already running. Notes and held frets must be set before the
 * call, since the strum is decided from both at once. The strum may break the streak, but counting
 * the hit is left to recordHit.
 */
#include "gameplay/judgement.h"
#include "gameplay/score.h"
#include "judgement_fixture.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

struct NoteSpec {
    int fret;
    double depth;
    int chord;
};

struct StrumCase {
    const char* what;
    std::vector<NoteSpec> notes;
    std::vector<int> held;
    int result;
    std::vector<int> sustained; // frets holding a note after the strum
};

class JudgeStrum : public JudgementTest, public ::testing::WithParamInterface<StrumCase>
{
};
// The single tests need a fixture without a parameter, as GetParam has no value in a TEST_F.
class StrumJudgement : public JudgementTest
{
};

TEST_P(JudgeStrum, DecidesFromHeldFretsAndTheNearestChord)
{
    const StrumCase& c = GetParam();
    for (const NoteSpec& n : c.notes)
        place(n.fret, n.depth, n.chord);
    for (int fret : c.held)
        input.held[fret] = 1;
    EXPECT_EQ(judgeStrum(*stage, input), c.result);
    // Goes through all five frets, so that an unexpected sustain fails the case as well as a
    // missing one.
    for (int fret = 0; fret < 5; ++fret) {
        const bool expected =
            std::find(c.sustained.begin(), c.sustained.end(), fret) != c.sustained.end();
        EXPECT_EQ(stage->heldNotes[fret] != nullptr, expected) << "fret " << fret;
    }
}

// The window is 14 units either way with its edges included: -286 and -314 hit, while -285.5 is
// 14.5 units away and misses. Where two chords are in range, the one 1 unit from the line beats
// the one 10 units away. A partner at -260 is 40 units off and is left out of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeStrum,
    ::testing::Values(
        StrumCase{"no fret held", {{0, -300, 0}}, {}, kMiss, {}},
        StrumCase{"single note on the line", {{2, -300, 0}}, {2}, kHit, {2}},
        StrumCase{"green-red chord, both held", {{0, -303, 0}, {1, -303, 0}}, {0, 1}, kHit, {0, 1}},
        StrumCase{"green-red chord, green only", {{0, -303, 0}, {1, -303, 0}}, {0}, kMiss, {}},
        StrumCase{"an extra fret held", {{0, -300, 0}}, {0, 3}, kMiss, {}},
        StrumCase{"note exactly a window before the line", {{1, -286, 0}}, {1}, kHit, {1}},
        StrumCase{"note exactly a window past the line", {{1, -314, 0}}, {1}, kHit, {1}},
        StrumCase{"note just outside the window", {{1, -285.5, 0}}, {1}, kMiss, {}},
        StrumCase{"nothing in range at all", {{1, -100, 0}}, {1}, kMiss, {}},
        StrumCase{"nearer note on another fret wins", {{0, -310, 0}, {3, -301, 1}}, {3}, kHit, {3}},
        StrumCase{"chord partner out of the window is not needed",
                  {{0, -300, 0}, {1, -260, 0}},
                  {0},
                  kHit,
                  {0}}),
    [](const ::testing::TestParamInfo<StrumCase>& info) {
        // Test names may hold just letters, digits and underscores, so "green-red chord, both
        // held" becomes "green_red_chord__both_held". Two descriptions must not turn into the same
        // name.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(StrumJudgement, TieInTheSameLaneTakesTheEarlierNote)
{
    // Both heads are 7 units from the line, one past it and one before it. Taking the later note
    // would skip the earlier one.
    Note* early = place(4, -307, 0);
    Note* late = place(4, -293, 1);
    hold({4});
    ASSERT_EQ(judgeStrum(*stage, input), kHit);
    EXPECT_EQ(stage->heldNotes[4], early);
    EXPECT_EQ(late->state, 0);
    EXPECT_EQ(stage->nextChord, 1);
}

TEST_F(StrumJudgement, HitMarksTheChordResolvedAndExpectsTheNextChord)
{
    Note* green = place(0, -298, 4);
    Note* red = place(1, -298, 4);
    stage->nextChord = 4;
    hold({0, 1});
    ASSERT_EQ(judgeStrum(*stage, input), kHit);
    EXPECT_EQ(green->state, 2);
    EXPECT_EQ(red->state, 2);
    // The mark is set one unit above the line whatever the depth of the strike, here -298.
    EXPECT_EQ(green->sustainMark, -299.0);
    EXPECT_EQ(stage->nextChord, 5);
    EXPECT_EQ(int{stage->score.judged}, 0) << "the receiver counts the hit";
}

TEST_F(StrumJudgement, HittingChord12WhileChord10IsPendingGreysItAndBreaksTheStreak)
{
    // At 12 units from the line this note is still in the window, but chord 12 is 2 units away and
    // is the one judged.
    Note* chord10 = place(0, -312, 10);
    Note* chord11 = place(1, -150, 11); // far away, still pending after the hit
    Note* chord12 = place(2, -298, 12);
    stage->nextChord = 10;
    for (int i = 0; i < 25; ++i)
        recordHit(stage->score);
    hold({2});
    ASSERT_EQ(judgeStrum(*stage, input), kHit);
    EXPECT_EQ(chord10->missed, 1);
    EXPECT_EQ(chord10->state, 2);
    EXPECT_EQ(chord11->missed, 1) << "every pending chord below the hit one is skipped";
    EXPECT_EQ(chord12->missed, 0);
    EXPECT_EQ(int{stage->score.streak}, 0);
    EXPECT_EQ(int{stage->score.level}, 1);
    EXPECT_EQ(stage->nextChord, 13);
    // The caller counts the hit after the strum has reset the streak, so the streak restarts at 1
    // while the judged total goes from 25 to 26.
    recordHit(stage->score);
    EXPECT_EQ(int{stage->score.streak}, 1);
    EXPECT_EQ(int{stage->score.judged}, 26) << "skipped notes are not judged";

    ScoreRecord record = stage->score;
    EXPECT_EQ(passMissedNotes(*stage, record), 0) << "a greyed note is not judged again";
    EXPECT_EQ(int{record.judged}, 26);
}

TEST_F(StrumJudgement, StrumEndsEveryRunningSustain)
{
    // The tail has 160 units left, so the sustain is not over by itself; the strum ends it,
    // although it hits nothing.
    Note* held = place(0, -340, 0, false, 200.0);
    held->markHit();
    stage->heldNotes[0] = held;
    hold({3});
    EXPECT_EQ(judgeStrum(*stage, input), kMiss);
    EXPECT_EQ(stage->heldNotes[0], nullptr);
}

TEST_F(StrumJudgement, HeldFretWithoutAnyNoteIsAMissEvenWithAChordInRange)
{
    place(0, -300, 0);
    place(1, -300, 0);
    // Frets 0 and 1 alone would hit. Fret 2 has an empty lane and must still count as a wrong
    // fret; the chord stays unjudged and can be struck again.
    hold({0, 1, 2});
    EXPECT_EQ(judgeStrum(*stage, input), kMiss);
    EXPECT_EQ(stage->noteLists[0][0]->state, 0);
}

TEST_F(StrumJudgement, WindowScalesWithTheSpeedMultiplier)
{
    stage->hitWindow = 28.0f; // speed multiplier 2
    // This head is exactly 28 units before the line: on the edge of the doubled window and well
    // outside the usual 14.
    place(0, -272, 0);
    hold({0});
    EXPECT_EQ(judgeStrum(*stage, input), kHit);
}

} // namespace
} // namespace fbz
