/*
 * Checks that strums, releases and the per-frame passes keep the note nodes in the scene, the note
 * records in stage->highway and the glow of the fret keys in step. A test moves a note by setting
 * its node's Z and then calls a judgement function, which takes that depth over into the record
 * before deciding. Results are read back from the records and from what is shown: key glow, the
 * note's child nodes and its tail vertices. Tests of a running sustain strum first, because the
 * hit is what starts it.
 */
#include "gameplay/judgement.h"
#include "gameplay/judgement_effects.h"
#include "gameplay/key.h"
#include "gameplay/note.h"
#include "highway_fixture.h"

namespace fbz
{
namespace
{

using irr::video::SColor;

// The rules carried out on a highway's scene: depths come from the note nodes, outcomes go
// to the keys and notes.
class JudgementScene : public HighwayTest
{
  protected:
    void SetUp() override
    {
        HighwayTest::SetUp();
        irr::video::IImage* frame =
            driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
        driver->addTexture("hitglowchip0", frame);
        // createImage hands over a reference that the caller must drop; the driver has made its
        // texture from the image by now.
        frame->drop();
        stage = makeStage();
    }

    Note* place(int fret, double depth, int chord, double tailLength = 5.0)
    {
        Note* note = releaseNote(*stage, fret, false, chord, tailLength, 2.0, 0.0);
        moveTo(note, depth);
        return note;
    }
    // Changes Z alone, so the note keeps its place across the highway. Depths such as -305 are
    // exact in a float, which lets a test compare the recorded depth for equality.
    static void moveTo(Note* note, double depth)
    {
        irr::core::vector3df position = note->getPosition();
        position.Z = static_cast<float>(depth);
        note->setPosition(position);
    }
    // Counts a tail as cut when there is nothing to draw or when its first vertex starts beyond
    // the note's origin. An uncut tail starts at the origin, with Z not above 0.
    static bool tailCut(const Note* note)
    {
        irr::video::S3DVertex v[6];
        return !note->drawnTail(v) || v[0].Pos.Z > 0.0f;
    }

    Stage* stage = nullptr;
    ActionInput input;
};

TEST_F(JudgementScene, AStrumJudgesTheNodesWhereTheyAreAndShowsTheOutcome)
{
    // Chord 0 is still 150 units short of the line, yet striking chord 1 skips and greys it.
    Note* skipped = place(0, -150, 0, 40.0);
    Note* struck = place(3, -305, 1, 40.0);
    input.held[3] = 1;
    ASSERT_EQ(judgeStrum(*stage, input), Judgement::Hit);
    EXPECT_EQ(stage->highway.lanes[3][0].depth, -305.0) << "the depth read from the node";
    EXPECT_TRUE(stage->fretKeys[3]->glowing());
    EXPECT_FALSE(stage->fretKeys[0]->glowing());
    // The head is a child node while the tail belongs to the note itself, so a struck note can
    // lose its head and still show the rest of its tail.
    EXPECT_TRUE(struck->getChildren().empty()) << "the struck head goes";
    EXPECT_TRUE(tailCut(struck));
    EXPECT_FALSE(skipped->getChildren().empty());
    EXPECT_EQ(skipped->tailVertices()[0].Color, SColor(150, 0, 127, 0)) << "greyed";
    EXPECT_FALSE(tailCut(skipped));

    // Fret 0 has just a greyed note far from the line, so this strum misses. The sustain on fret 3
    // must end all the same.
    input.held[3] = 0;
    input.held[0] = 1;
    EXPECT_EQ(judgeStrum(*stage, input), Judgement::Miss);
    EXPECT_FALSE(stage->fretKeys[3]->glowing()) << "a strum ends every sustain";
}

TEST_F(JudgementScene, SustainEndsWhenTheTailPassesAndTheNoteLeavesListAndScene)
{
    const irr::u32 highwayNodes = stage->getChildren().getSize();
    Note* note = place(2, -300, 0, 100);
    input.held[2] = 1;
    ASSERT_EQ(judgeStrum(*stage, input), Judgement::Hit);
    moveTo(note, -380);
    EXPECT_EQ(passMissedNotes(*stage), 0);
    EXPECT_EQ(stage->highway.held[2], 0) << "20 units of tail still to play";
    EXPECT_TRUE(stage->fretKeys[2]->glowing());

    moveTo(note, -401);
    passMissedNotes(*stage);
    EXPECT_EQ(stage->highway.held[2], kNoNote);
    EXPECT_FALSE(stage->fretKeys[2]->glowing());
    ASSERT_EQ(stage->noteLists[2].size(), 1u);

    Note* next = place(2, -100, 1);
    moveTo(note, -450);
    passMissedNotes(*stage);
    ASSERT_EQ(stage->noteLists[2].size(), 1u);
    EXPECT_EQ(stage->noteLists[2][0], next) << "the note left list and scene";
    ASSERT_EQ(stage->highway.lanes[2].size(), 1u);
    // The note list and the records must lose the same entry, so that index 0 names the next note
    // in both.
    EXPECT_EQ(stage->highway.lanes[2][0].chordIndex, 1) << "and the record with it";
    EXPECT_EQ(stage->getChildren().getSize(), highwayNodes + 1) << "only the next note is left";
}

TEST_F(JudgementScene, RemoteHighwayGlowsOnAStreakAndGreysOtherwise)
{
    Note* note = place(1, -305, 0, 50);
    remotePass(*stage, true);
    EXPECT_TRUE(stage->fretKeys[1]->glowing());
    EXPECT_TRUE(note->getChildren().empty());
    EXPECT_EQ(int{stage->highway.score.judged}, 0) << "a remote pass never scores";

    // The same note again, now 20 units past the line and off the streak: the glow started by the
    // first pass has to go out and the tail turns grey.
    moveTo(note, -320);
    remotePass(*stage, false);
    EXPECT_FALSE(stage->fretKeys[1]->glowing());
    EXPECT_EQ(note->tailVertices()[0].Color, SColor(150, 127, 0, 0));
}

TEST_F(JudgementScene, ASustainLetGoTooEarlyStopsTheGlow)
{
    Note* note = place(4, -300, 0, 200);
    input.held[4] = 1;
    ASSERT_EQ(judgeStrum(*stage, input), Judgement::Hit);
    // 50 units are played and 150 remain, so the head is out of the window and far more than a
    // window of tail is left: a release here drops the sustain.
    moveTo(note, -350);
    input.held[4] = 0;
    input.released[4] = 1;
    EXPECT_TRUE(updateSustains(*stage, input, 1.0));
    EXPECT_FALSE(stage->fretKeys[4]->glowing());
}

} // namespace
} // namespace fbz
