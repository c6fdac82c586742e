/*
 * Checks the two passes that walk the lanes without reading the player's input. passMissedNotes
 * judges unhit notes that have left the window, ends sustains whose tail is over and removes notes
 * far past the line; remotePass lights or greys notes from a streak flag and leaves the score
 * alone. The tests set depths by hand, run a pass and read back the note lists, the held notes and
 * the score record.
 */
#include "gameplay/judgement.h"
#include "gameplay/score.h"
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

class MissPass : public JudgementTest
{
};

TEST_F(MissPass, EachNoteOfAChordPassingUnhitIsJudgedAndHittingItCountsOnce)
{
    // A head at -315 is one unit beyond the far edge of the window at -314, so each of the three
    // notes is a miss of its own.
    for (int fret : {0, 2, 4})
        place(fret, -315, 0);
    for (int i = 0; i < 12; ++i)
        recordHit(stage->score);
    ScoreRecord& record = stage->score;
    // The twelve hits above were judged too, so the test compares the difference and not the
    // total.
    const int judgedBefore = record.judged;
    EXPECT_EQ(passMissedNotes(*stage, record), 3);
    EXPECT_EQ(record.judged - judgedBefore, 3);
    EXPECT_EQ(int{record.streak}, 0);
    EXPECT_EQ(int{record.level}, 1);
    EXPECT_EQ(passMissedNotes(*stage, record), 0) << "a missed note is judged once";

    freshStage();
    for (int fret : {0, 2, 4})
        place(fret, -300, 0);
    hold({0, 2, 4});
    ASSERT_EQ(judgeStrum(*stage, input), kHit);
    // judgeStrum leaves the counting to its caller, which is why a chord of three notes adds one
    // hit while missing it adds three misses.
    recordHit(stage->score);
    EXPECT_EQ(int{stage->score.judged}, 1);
    EXPECT_EQ(int{stage->score.hits}, 1);
}

TEST_F(MissPass, NotesInsideTheWindowAreStillPlayable)
{
    Note* note = place(1, -314, 0);
    EXPECT_EQ(passMissedNotes(*stage, stage->score), 0);
    EXPECT_EQ(note->state, 0);
}

TEST_F(MissPass, SustainEndsWhenTheTailPassesAndTheNoteLeavesFiftyUnitsLater)
{
    const irr::u32 highwayNodes = stage->getChildren().getSize();
    Note* note = place(2, -380, 0, false, 100);
    note->markHit();
    stage->heldNotes[2] = note;
    EXPECT_EQ(passMissedNotes(*stage, stage->score), 0);
    EXPECT_EQ(stage->heldNotes[2], note) << "20 units of tail still to play";

    // With a tail of 100 the end is now at -301, just past the line: the sustain ends, but the
    // note stays in the list.
    note->setPosition({0, 0, -401});
    passMissedNotes(*stage, stage->score);
    EXPECT_EQ(stage->heldNotes[2], nullptr);
    ASSERT_EQ(stage->noteLists[2].size(), 1u);

    Note* next = place(2, -100, 1);
    // The end of the tail is now at -350, 50 units past the line, which is the point of removal.
    note->setPosition({0, 0, -450});
    passMissedNotes(*stage, stage->score);
    ASSERT_EQ(stage->noteLists[2].size(), 1u);
    EXPECT_EQ(stage->noteLists[2][0], next) << "the note left list and scene";
    EXPECT_EQ(stage->getChildren().getSize(), highwayNodes + 1) << "only the next note is left";
}

TEST_F(MissPass, RemovalKeepsWalkingTheSameLane)
{
    // With tails of 5 these two end at -355 and -365 and are removed in the same call that judges
    // them. Removing one must not make the walk skip its neighbour, or fewer than 3 misses would
    // be returned.
    place(0, -360, 0);
    place(0, -370, 0);
    Note* late = place(0, -330, 1);
    EXPECT_EQ(passMissedNotes(*stage, stage->score), 3);
    ASSERT_EQ(stage->noteLists[0].size(), 1u);
    EXPECT_EQ(stage->noteLists[0][0], late);
}

TEST_F(MissPass, RemoteHighwayLightsNotesOnAStreakAndGreysThemOtherwise)
{
    Note* sustained = place(1, -305, 0, false, 50);
    EXPECT_NO_FATAL_FAILURE(remotePass(*stage, true));
    EXPECT_EQ(stage->heldNotes[1], sustained);
    EXPECT_GE(sustained->state, 1);
    const ScoreRecord before = stage->score;
    EXPECT_EQ(int{before.judged}, 0) << "a remote pass never scores";

    freshStage();
    Note* passed = place(3, -320, 0, false, 50);
    remotePass(*stage, false);
    EXPECT_EQ(passed->missed, 1);
    EXPECT_EQ(stage->heldNotes[3], nullptr);

    freshStage();
    // The tail ends at -355, more than 50 units past the line, so the note is removed even on a
    // streak.
    place(4, -360, 0, false, 5);
    remotePass(*stage, true);
    EXPECT_TRUE(stage->noteLists[4].empty());
}

} // namespace
} // namespace fbz
