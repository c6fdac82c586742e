/*
 * Checks how a strum is judged from the held frets and the notes near the line. A table of cases
 * covers which chord is chosen and whether the held frets match it, and single tests cover ties,
 * skipped chords, running sustains and the window size. Tests place notes, set held frets and call
 * judgeStrum, which updates note status, the held indices and the expected chord and lists
 * outcomes for the scene. Counting a hit is left to the caller, so tests that need the count call
 * recordHit themselves.
 */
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

// One row of the table: the highway and held frets before the strum, then the result. The
// sustained frets serve a second check, as their notes must be Hit and the notes of other frets
// must not.
struct StrumCase {
    const char* what;
    std::vector<NoteSpec> notes;
    std::vector<int> held;
    Judgement result;
    std::vector<int> sustained; // frets holding a note after the strum
};

class JudgeStrum : public JudgementTest, public ::testing::WithParamInterface<StrumCase>
{
};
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
    EXPECT_EQ(judgeStrum(highway, input, outcomes), c.result);
    for (int fret = 0; fret < kFretCount; ++fret) {
        const bool expected =
            std::find(c.sustained.begin(), c.sustained.end(), fret) != c.sustained.end();
        EXPECT_EQ(highway.held[fret] != kNoNote, expected) << "fret " << fret;
        // This compares every note in a lane with one expectation, so a row should not put a hit
        // and an unhit note on the same fret.
        for (const HighwayNote& note : highway.lanes[fret])
            EXPECT_EQ(note.status == NoteStatus::Hit, expected) << "fret " << fret;
    }
}

// The window is 14 units to either side of -300 and includes its edges, so -286 and -314 hit while
// -285.5 misses. The nearest note decides the distance that counts: with notes at -302 and -301
// the second is nearest, the first is not part of the hit, and holding its fret makes the strum a
// miss.
INSTANTIATE_TEST_SUITE_P(
    Cases, JudgeStrum,
    ::testing::Values(
        StrumCase{"no fret held", {{0, -300, 0}}, {}, Judgement::Miss, {}},
        StrumCase{"single note on the line", {{2, -300, 0}}, {2}, Judgement::Hit, {2}},
        StrumCase{"green-red chord, both held", {{0, -303, 0}, {1, -303, 0}}, {0, 1}, Judgement::Hit, {0, 1}},
        StrumCase{"green-red chord, green only", {{0, -303, 0}, {1, -303, 0}}, {0}, Judgement::Miss, {}},
        StrumCase{"an extra fret held", {{0, -300, 0}}, {0, 3}, Judgement::Miss, {}},
        StrumCase{"note exactly a window before the line", {{1, -286, 0}}, {1}, Judgement::Hit, {1}},
        StrumCase{"note exactly a window past the line", {{1, -314, 0}}, {1}, Judgement::Hit, {1}},
        StrumCase{"note just outside the window", {{1, -285.5, 0}}, {1}, Judgement::Miss, {}},
        StrumCase{"nothing in range at all", {{1, -100, 0}}, {1}, Judgement::Miss, {}},
        StrumCase{"nearer note on another fret wins", {{0, -310, 0}, {3, -301, 1}}, {3}, Judgement::Hit, {3}},
        StrumCase{"chord partner out of the window is not needed",
                  {{0, -300, 0}, {1, -260, 0}},
                  {0},
                  Judgement::Hit,
                  {0}},
        StrumCase{"chord partners at different distances: only the nearest counts",
                  {{0, -302, 0}, {1, -301, 0}},
                  {0, 1},
                  Judgement::Miss,
                  {}}),
    [](const ::testing::TestParamInfo<StrumCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique within the suite. Two descriptions that differ only in punctuation would
        // therefore clash.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(StrumJudgement, TieInTheSameLaneTakesTheEarlierNote)
{
    // Both notes are 7 units from the line, one past it and one before it.
    const int early = place(4, -307, 0);
    const int late = place(4, -293, 1);
    hold({4});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(highway.held[4], early);
    EXPECT_EQ(at(4, late).status, NoteStatus::Pending);
    EXPECT_EQ(highway.nextChord, 1);
}

TEST_F(StrumJudgement, HitMarksTheChordResolvedAndExpectsTheNextChord)
{
    const int green = place(0, -298, 4);
    const int red = place(1, -298, 4);
    highway.nextChord = 4;
    hold({0, 1});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(0, green).status, NoteStatus::Hit);
    EXPECT_EQ(at(1, red).status, NoteStatus::Hit);
    // The mark starts one unit beyond the head's depth of -298, not at the head itself.
    EXPECT_EQ(at(0, green).sustainMark, -299.0);
    EXPECT_EQ(highway.nextChord, 5);
    EXPECT_EQ(int{highway.score.judged}, 0) << "the receiver counts the hit";
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOn(0), lit(0, green), glowOn(1), lit(1, red)}));
}

// Chord 12 is 2 units from the line and chord 10 is 12 units away, so the nearer one wins although
// both are in the window. Skipping breaks the streak of 25 first, and the caller's recordHit then
// starts a new one at 1. Judged goes from 25 to 26, for the hit alone.
TEST_F(StrumJudgement, HittingChord12WhileChord10IsPendingGreysItAndBreaksTheStreak)
{
    place(0, -312, 10);
    place(1, -150, 11); // far away, still pending after the hit
    place(2, -298, 12);
    highway.nextChord = 10;
    onStreak(25);
    hold({2});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    EXPECT_EQ(at(0, 0).status, NoteStatus::Missed);
    EXPECT_EQ(at(1, 0).status, NoteStatus::Missed)
        << "every pending chord below the hit one is skipped";
    EXPECT_EQ(at(2, 0).status, NoteStatus::Hit);
    EXPECT_EQ(int{highway.score.streak}, 0);
    EXPECT_EQ(int{highway.score.level}, 1);
    EXPECT_EQ(highway.nextChord, 13);
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOn(2), lit(2, 0), greyed(0, 0), greyed(1, 0)}));
    recordHit(highway.score);
    EXPECT_EQ(int{highway.score.streak}, 1);
    EXPECT_EQ(int{highway.score.judged}, 26) << "skipped notes are not judged";

    EXPECT_EQ(passMissedNotes(highway, outcomes), 0) << "a greyed note is not judged again";
    EXPECT_EQ(int{highway.score.judged}, 26);
}

TEST_F(StrumJudgement, StrumEndsEveryRunningSustain)
{
    place(0, -340, 0, false, 200.0);
    at(0, 0).status = NoteStatus::Hit;
    highway.held[0] = 0;
    // Fret 3 has no note, so the strum misses, yet the sustain on fret 0 still ends.
    hold({3});
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::Miss);
    EXPECT_EQ(highway.held[0], kNoNote);
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOff(0)}));
}

// Frets 0 and 1 match the chord, but the extra fret 2 spoils it. The miss leaves the chord
// pending, so it can still be strummed correctly.
TEST_F(StrumJudgement, HeldFretWithoutAnyNoteIsAMissEvenWithAChordInRange)
{
    place(0, -300, 0);
    place(1, -300, 0);
    hold({0, 1, 2});
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::Miss);
    EXPECT_EQ(at(0, 0).status, NoteStatus::Pending);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(StrumJudgement, WindowScalesWithTheSpeedMultiplier)
{
    highway.hitWindow = 28.0f; // speed multiplier 2
    // 28 units before the line: exactly on the edge of the doubled window, and a miss with the
    // usual 14.
    place(0, -272, 0);
    hold({0});
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
}

// A hammer-on already hit by its fret stays a strum candidate, which lets a strum just after it
// count as no effect instead of a miss. The pending row is a plain note and is still found for a
// fret, so findFretCandidate does not test for hammer-ons; judgeFretChange is what turns plain
// notes down.
TEST_F(StrumJudgement, ResolvedNotesAreNoCandidatesButAFretHitHammerOnIs)
{
    struct Case {
        const char* what;
        NoteStatus status;
        bool hammerOn;
        // The lane index each search should return, or kNoNote if the note is passed over.
        int strum;
        int fret;
    };
    const Case cases[] = {
        {"pending", NoteStatus::Pending, false, 0, 0},
        {"hit", NoteStatus::Hit, false, kNoNote, kNoNote},
        {"missed", NoteStatus::Missed, false, kNoNote, kNoNote},
        {"hammer-on hit by a fret", NoteStatus::HitByFret, true, 0, kNoNote},
        {"plain note hit by a fret", NoteStatus::HitByFret, false, kNoNote, kNoNote},
    };
    for (const Case& c : cases) {
        fresh();
        place(2, -300, 0, c.hammerOn);
        at(2, 0).status = c.status;
        EXPECT_EQ(findStrumCandidate(highway, 2), c.strum) << c.what;
        EXPECT_EQ(findFretCandidate(highway, 2), c.fret) << c.what;
    }
}

} // namespace
} // namespace fbz
