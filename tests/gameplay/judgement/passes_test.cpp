/*
 * Checks the two passes that resolve notes by their depth as they move beyond the line at -300.
 * passMissedNotes serves the local player: it greys and judges unhit notes, ends sustains whose
 * tail has passed and removes notes that are far enough gone. remotePass is told whether the
 * streak is running and lights or greys notes from that, without scoring. Tests set depths by hand
 * in place of movement. Both passes change the lanes and held indices and list outcomes, whose
 * order matters because removal shifts the indices.
 */
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

class MissPass : public JudgementTest
{
};
class RemotePass : public JudgementTest
{
};

TEST_F(MissPass, EachNoteOfAChordPassingUnhitIsJudgedAndHittingItCountsOnce)
{
    // The window reaches 14 units past the line, to -314, so -315 is the first whole unit outside
    // it.
    for (int fret : {0, 2, 4})
        place(fret, -315, 0);
    onStreak(12);
    const ScoreRecord& record = highway.score;
    // Already 12, since recordHit counts a judged note as well; the difference isolates the three
    // misses.
    const int judgedBefore = record.judged;
    EXPECT_EQ(passMissedNotes(highway, outcomes), 3);
    EXPECT_EQ(record.judged - judgedBefore, 3);
    EXPECT_EQ(int{record.streak}, 0);
    EXPECT_EQ(int{record.level}, 1);
    EXPECT_EQ(outcomes, (HighwayOutcomes{greyed(0, 0), greyed(2, 0), greyed(4, 0)}));
    EXPECT_EQ(passMissedNotes(highway, outcomes), 0) << "a missed note is judged once";

    fresh();
    for (int fret : {0, 2, 4})
        place(fret, -300, 0);
    hold({0, 2, 4});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    // judgeStrum leaves the counting to its caller, so the one hit for this chord of three is
    // recorded here.
    recordHit(highway.score);
    EXPECT_EQ(int{highway.score.judged}, 1);
    EXPECT_EQ(int{highway.score.hits}, 1);
}

TEST_F(MissPass, NotesInsideTheWindowAreStillPlayable)
{
    place(1, -314, 0);
    EXPECT_EQ(passMissedNotes(highway, outcomes), 0);
    EXPECT_EQ(at(1, 0).status, NoteStatus::Pending);
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(MissPass, SustainEndsWhenTheTailPassesAndTheNoteLeavesFiftyUnitsLater)
{
    // The tail ends at head depth plus length: -380 + 100 = -280, which is 20 units short of the
    // line. At -401 it ends at -301 and the sustain stops.
    place(2, -380, 0, false, 100);
    at(2, 0).status = NoteStatus::Hit;
    highway.held[2] = 0;
    EXPECT_EQ(passMissedNotes(highway, outcomes), 0);
    EXPECT_EQ(highway.held[2], 0) << "20 units of tail still to play";
    EXPECT_TRUE(outcomes.empty());

    at(2, 0).depth = -401;
    passMissedNotes(highway, outcomes);
    EXPECT_EQ(highway.held[2], kNoNote);
    ASSERT_EQ(highway.lanes[2].size(), 1u);
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOff(2)}));

    outcomes.clear();
    place(2, -100, 1);
    // The tail now ends at -349.5. Removal starts when it reaches -350, 50 units past the line,
    // which a head at -450 meets exactly.
    at(2, 0).depth = -449.5;
    passMissedNotes(highway, outcomes);
    EXPECT_EQ(highway.lanes[2].size(), 2u) << "half a unit short of the removal margin";
    at(2, 0).depth = -450;
    passMissedNotes(highway, outcomes);
    ASSERT_EQ(highway.lanes[2].size(), 1u);
    EXPECT_EQ(at(2, 0).chordIndex, 1) << "the next note is left";
    EXPECT_EQ(outcomes, (HighwayOutcomes{retired(2, 0)}));
}

TEST_F(MissPass, RemovalKeepsWalkingTheSameLane)
{
    // With the default tail of 5 the first two notes end at -355 and -365, beyond -350, so each is
    // greyed and then removed. The third ends at -325 and stays. Each removal moves the next note
    // down to index 0, which is why the outcomes repeat that index.
    place(0, -360, 0);
    place(0, -370, 0);
    place(0, -330, 1);
    EXPECT_EQ(passMissedNotes(highway, outcomes), 3);
    ASSERT_EQ(highway.lanes[0].size(), 1u);
    EXPECT_EQ(at(0, 0).chordIndex, 1);
    EXPECT_EQ(outcomes, (HighwayOutcomes{greyed(0, 0), retired(0, 0), greyed(0, 0), retired(0, 0),
                                         greyed(0, 0)}))
        << "indices name the lane as it is at each step";
}

TEST_F(MissPass, ALaterSustainKeepsItsNoteWhenAnEarlierOneLeaves)
{
    place(1, -360, 0);             // passed unhit, leaves this frame
    place(1, -300, 1, false, 100); // struck and sustained
    at(1, 1).status = NoteStatus::Hit;
    at(1, 1).sustainMark = -300;
    highway.held[1] = 1;
    passMissedNotes(highway, outcomes);
    ASSERT_EQ(highway.lanes[1].size(), 1u);
    // Left at 1, the index would point past the end of a lane that now has one note.
    EXPECT_EQ(highway.held[1], 0) << "the held index follows its note";

    // The head moved 40 units beyond its sustainMark of -300; at level 1 and speed 1 that is worth
    // 40 points.
    at(1, 0).depth = -340;
    EXPECT_FALSE(updateSustains(highway, input, 1.0, outcomes));
    EXPECT_NEAR(highway.score.score, 40.0, 1e-9) << "the sustained note's tail scores";
}

TEST_F(RemotePass, LightsNotesOnAStreakAndGreysThemOtherwise)
{
    place(1, -305, 0, false, 50);
    remotePass(highway, true, outcomes);
    EXPECT_EQ(highway.held[1], 0);
    EXPECT_NE(at(1, 0).status, NoteStatus::Pending);
    EXPECT_EQ(outcomes, (HighwayOutcomes{glowOn(1), lit(1, 0)}));
    EXPECT_EQ(int{highway.score.judged}, 0) << "a remote pass never scores";

    fresh();
    place(3, -320, 0, false, 50);
    // The head is 20 units past the line, outside the window, so without a streak the note is
    // greyed. The glow is told to stop although nothing here had started it.
    remotePass(highway, false, outcomes);
    EXPECT_EQ(at(3, 0).status, NoteStatus::Missed);
    EXPECT_EQ(highway.held[3], kNoNote);
    EXPECT_EQ(outcomes, (HighwayOutcomes{greyed(3, 0), glowOff(3)}));
    EXPECT_EQ(int{highway.score.judged}, 0);

    fresh();
    place(4, -360, 0, false, 5);
    remotePass(highway, true, outcomes);
    EXPECT_TRUE(highway.lanes[4].empty());
}

TEST_F(RemotePass, FollowsTheStreakFrameByFrame)
{
    struct Step {
        double depth;
        bool onStreak;
        NoteStatus status;
        int held;
    };
    // A 50-unit tail: lit while the streak lasts and some tail is left at the line, greyed
    // once the streak breaks with the head beyond the window, let go when the tail passes.
    const Step steps[] = {
        {-290, true, NoteStatus::Pending, kNoNote}, {-301, true, NoteStatus::HitByFret, 0},
        {-310, true, NoteStatus::Hit, 0},           {-320, false, NoteStatus::Missed, 0},
        {-330, true, NoteStatus::Hit, 0},           {-351, true, NoteStatus::Hit, kNoNote},
    };
    place(0, -290, 0, false, 50);
    for (const Step& step : steps) {
        at(0, 0).depth = step.depth;
        remotePass(highway, step.onStreak, outcomes);
        ASSERT_EQ(highway.lanes[0].size(), 1u) << step.depth;
        EXPECT_EQ(at(0, 0).status, step.status) << step.depth;
        EXPECT_EQ(highway.held[0], step.held) << step.depth;
    }
}

} // namespace
} // namespace fbz
