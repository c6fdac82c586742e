/*
 * Checks the nodes that make up a highway: the stage with its board, keys, light and camera, the
 * notes that travel down it, and how they look after a hit, a miss or a key press. releaseNote
 * adds a note to its lane's list and to the judgement's record and starts its movement at the
 * current engine time; the stopped clock and animateAt then place it. Depth runs from 0 at the
 * release point to -300 at the strike line, so a travel time of 2 s means 150 units/s. Meshes and
 * textures are loaded before the nodes that use them.
 */
#include "highway_fixture.h"

#include "gameplay/grid.h"
#include "gameplay/key.h"
#include "gameplay/neck.h"
#include "gameplay/note.h"

namespace fbz
{
namespace
{

using irr::video::SColor;

TEST_F(HighwayTest, NotesAndKeysStandInTheirLanesMirroredForLeftHanders)
{
    for (bool lefthanded : {false, true}) {
        Stage* stage = makeStage(lefthanded);
        for (int fret = 0; fret < 5; ++fret) {
            const float expected = (15.0f * fret - 30.0f) * (lefthanded ? -1.0f : 1.0f);
            Note* note = releaseNote(*stage, fret, false, fret, 0.0, 2.0, 0.0);
            EXPECT_FLOAT_EQ(note->getPosition().X, expected);
            EXPECT_FLOAT_EQ(stage->fretKeys[fret]->x, expected);
            EXPECT_EQ(stage->noteLists[fret].back(), note);
        }
        EXPECT_FLOAT_EQ(stage->noteLists[0].back()->getPosition().X, lefthanded ? 30.0f : -30.0f);
        // Takes the stage out of the scene graph, its owner since makeStage, so the next pass
        // starts without it and its notes.
        stage->remove();
    }
}

TEST_F(HighwayTest, AStageBuildsItsBoardKeysLightAndCamera)
{
    Stage* stage = makeStage();
    EXPECT_EQ(stage->getID(), kLocalStageId);
    EXPECT_EQ(stage->playerName, L"Ann");
    EXPECT_EQ(stage->fretKeys.size(), 5u);
    ASSERT_NE(stage->neck, nullptr);
    EXPECT_FALSE(stage->neck->hasTexture());
    EXPECT_NE(stage->grid, nullptr) << "without data/neck.png the lane lines are drawn";
    // EXPECT_EQ takes its arguments by reference, which a packed field cannot give, so int{} makes
    // a copy first.
    EXPECT_EQ(int{stage->highway.score.level}, 1)
        << "fields are read by value: the record is packed";
    EXPECT_EQ(int{stage->highway.score.judged}, 0);
    EXPECT_EQ(scene->getActiveCamera(), stage->camera);
    EXPECT_FLOAT_EQ(stage->camera->getNearValue(), 20.0f);
    EXPECT_FLOAT_EQ(stage->camera->getFarValue(), 370.0f);

    setStageX(*stage, 2000.0f);
    animateAt(1000);
    // The camera's place is worked out from its parent's, so the stage is updated first. Irrlicht
    // takes a camera's target in world space and does not move it with the parent, so its X has to
    // follow the stage as well.
    stage->updateAbsolutePosition();
    stage->camera->updateAbsolutePosition();
    EXPECT_EQ(stage->camera->getAbsolutePosition(), irr::core::vector3df(2000, 50, -340));
    EXPECT_EQ(stage->camera->getTarget(), irr::core::vector3df(2000, -110, 0));
}

TEST_F(HighwayTest, AReleasedNoteReachesTheStrikeLineAfterItsTravelTime)
{
    Stage* stage = makeStage();
    // Set before the release, because the end of the movement is fixed there: 300 + 30 + 14 + 50 =
    // 394.
    stage->highway.hitWindow = 14.0f;
    // Speed 150 units/s; it ends 30 + 14 + 50 past the line after 94 / 150 s more.
    Note* note = releaseNote(*stage, 2, true, 7, 30.0, 2.0, 5.5);
    EXPECT_EQ(note->travelTime, 2.0);
    EXPECT_EQ(note->startTime, 5.5);
    ASSERT_EQ(stage->highway.lanes[2].size(), 1u) << "the note joins the judgement's record";
    const HighwayNote& judged = stage->highway.lanes[2][0];
    EXPECT_EQ(judged.status, NoteStatus::Pending);
    EXPECT_EQ(judged.sustainMark, 0.0);
    EXPECT_EQ(judged.fret, 2);
    EXPECT_EQ(judged.chordIndex, 7);
    EXPECT_TRUE(judged.hammerOn);
    EXPECT_EQ(judged.tailLength, 30.0);
    animateAt(2000);
    EXPECT_NEAR(note->getPosition().Z, -150.0f, 0.05f) << "2626.67 ms rounds to 2627";
    animateAt(3000);
    EXPECT_NEAR(note->getPosition().Z, -300.0f, 0.05f);
    animateAt(3626);
    EXPECT_GT(note->getPosition().Z, -394.0f);
    animateAt(3627); // 2626.67 ms rounded
    EXPECT_FLOAT_EQ(note->getPosition().Z, -394.0f);
    animateAt(9000);
    EXPECT_FLOAT_EQ(note->getPosition().Z, -394.0f) << "the movement does not loop";
}

TEST_F(HighwayTest, ANewTravelTimeRetimesEveryNoteInFlight)
{
    Stage* stage = makeStage();
    Note* first = releaseNote(*stage, 0, false, 0, 30.0, 2.0, 0.0);
    animateAt(2000); // first at -150
    Note* second = releaseNote(*stage, 4, false, 1, 0.0, 2.0, 0.0);
    setTravelTime(*stage, 1.0); // 300 units/s from here
    animateAt(2500);
    EXPECT_NEAR(first->getPosition().Z, -300.0f, 0.5f);
    EXPECT_NEAR(second->getPosition().Z, -150.0f, 0.5f);
    // After a re-timing the end point no longer includes the hit window.
    animateAt(2767);
    // It ends at 300 + 30 + 50 = 380. From -150 that is 230 units, 766.7 ms at the new speed, so
    // 2767; the second has 350 to go, 1166.7 ms, so 3167.
    EXPECT_FLOAT_EQ(first->getPosition().Z, -380.0f);
    animateAt(3167);
    EXPECT_FLOAT_EQ(second->getPosition().Z, -350.0f);
}

TEST_F(HighwayTest, NotesKeepToTheSongsTickPositionWhateverTheEngineTimerDoes)
{
    // 1000 ticks per second, 2000 lead ticks: 2 s of travel at 150 units/s, 0.15 units a tick.
    constexpr double kUnitsPerTick = 300.0 / 2000.0;
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 2, false, 0, 0.0, 2.0, 0.1);
    note->startTick = 100;
    // Released 30 ticks after its tick: it starts 30 ticks' way down the highway.
    keepNotesOnTime(*stage, 130, kUnitsPerTick, 2.0, 1000);
    EXPECT_NEAR(note->getPosition().Z, -4.5f, 0.01f);
    // The timer runs on 100 ms while the song waits for its audio: the note waits too.
    animateAt(1100);
    // animateAt has moved the note 15 units on by the timer; with the tick still at 130 it is put
    // back and moves on from engine time 1100.
    keepNotesOnTime(*stage, 130, kUnitsPerTick, 2.0, 1100);
    EXPECT_NEAR(note->getPosition().Z, -4.5f, 0.01f);
    // Less than the tolerance off: the note moves on by the timer alone.
    animateAt(1200);
    // Tick 231 asks for 131 * 0.15 = 19.65 units and the timer gave 4.5 + 15 = 19.5. So small a
    // difference is left alone, hence 19.5 and not 19.65 below.
    keepNotesOnTime(*stage, 230 + 1, kUnitsPerTick, 2.0, 1200);
    EXPECT_NEAR(note->getPosition().Z, -19.5f, 0.01f);
    // It reaches the strike line when the song is its lead ticks past the note's tick.
    animateAt(1100 + 1970);
    // 295.5 units were left at 1100, which take 1970 ms at 150 units/s.
    EXPECT_NEAR(note->getPosition().Z, -300.0f, 0.2f);
}

TEST_F(HighwayTest, MarkHitLightsTheTailAndRemovesTheHead)
{
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 0, false, 0, 40.0, 2.0, 0.0);
    ASSERT_TRUE(note->hasSphereHead()) << "no note mesh in the cache: a sphere head";
    EXPECT_FALSE(note->getChildren().empty());
    EXPECT_EQ(note->tailTexture(), driver->findTexture("tailtex"));
    EXPECT_EQ(note->tailEndTexture(), driver->findTexture("tailendtex"));
    EXPECT_EQ(note->colorTexture(), driver->findTexture("green"));
    // 150 comes off each channel, 255 - 150 = 105, and no channel falls below 0.
    EXPECT_EQ(note->tailVertices()[0].Color, SColor(150, 0, 105, 0)) << "green darkened by 150";

    note->markHit();
    EXPECT_TRUE(note->getChildren().empty());
    EXPECT_EQ(note->colorTexture(), driver->findTexture("lgreen"));
    EXPECT_EQ(note->tailTexture(), driver->findTexture("btailtex"));
    EXPECT_EQ(note->tailEndTexture(), driver->findTexture("btailendtex"));
    for (int v = 0; v < 4; ++v)
        EXPECT_EQ(note->tailVertices()[v].Color, SColor(150, 0, 255, 0));
    // The last two corners, at the far end, take a grey of their own instead of the fret's colour.
    EXPECT_EQ(note->tailVertices()[4].Color, SColor(230, 150, 150, 150));
    EXPECT_EQ(note->tailVertices()[5].Color, SColor(230, 150, 150, 150));
}

TEST_F(HighwayTest, MarkMissedGreysTheNoteInHalfItsColour)
{
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 1, false, 0, 40.0, 2.0, 0.0);
    note->markMissed();
    // A miss colours all six corners alike, with 255 halved to 127.
    for (int v = 0; v < 6; ++v)
        EXPECT_EQ(note->tailVertices()[v].Color, SColor(150, 127, 0, 0)) << "vertex " << v;
    EXPECT_EQ(note->sphereEmissive(), SColor(240, 0, 0, 0));
}

TEST_F(HighwayTest, MeshHeadsTakeTheColourSetNamedInTheirPartName)
{
    addCubeToCache("data/note.dae#body-mesh1");
    addCubeToCache("data/note.dae#rim-mesh2");
    // This part gets no node: the head below has two children, not three.
    addCubeToCache("data/note.dae#cap-001_material");
    addCubeToCache("data/hopo.dae#body-mesh1");
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 3, false, 0, 0.0, 2.0, 0.0);
    EXPECT_FALSE(note->hasSphereHead());
    std::vector<SColor> colors;
    for (irr::scene::ISceneNode* part : note->getChildren()) {
        EXPECT_EQ(part->getScale(), irr::core::vector3df(18, 18, 18));
        EXPECT_EQ(part->getRotation(), irr::core::vector3df(180, 0, 0));
        EXPECT_TRUE(part->getMaterial(0).FogEnable);
        colors.push_back(part->getMaterial(0).EmissiveColor);
    }
    EXPECT_EQ(colors, (std::vector<SColor>{SColor(0x960000ff), SColor(0x96ffffff)}));

    Note* tap = releaseNote(*stage, 3, true, 1, 0.0, 2.0, 0.0);
    ASSERT_EQ(tap->getChildren().size(), 1u);
    // The same body-mesh1 that is blue on the plain note is white here, so the colour depends on
    // the kind of note as well as on the part.
    EXPECT_EQ((*tap->getChildren().begin())->getMaterial(0).EmissiveColor, SColor(0x96ffffff))
        << "hammer-ons take the tap colours";
}

TEST_F(HighwayTest, AHammerOnSphereHeadHasAWhiteCore)
{
    Stage* stage = makeStage();
    EXPECT_EQ(releaseNote(*stage, 0, false, 0, 0.0, 2.0, 0.0)->getChildren().size(), 1u);
    EXPECT_EQ(releaseNote(*stage, 0, true, 1, 0.0, 2.0, 0.0)->getChildren().size(), 2u);
}

TEST_F(HighwayTest, APressedKeyRisesAndBrightensAndReleasingRestoresIt)
{
    addCubeToCache("data/key.dae#button-mesh1");
    addCubeToCache("data/key.dae#ring-mesh2");
    Stage* stage = makeStage();
    Key* key = stage->fretKeys[1];
    ASSERT_EQ(key->buttonParts().size(), 2u);
    // Copied before the press, since the material itself changes.
    const SColor button = key->buttonParts()[0]->getMaterial(0).EmissiveColor;
    EXPECT_EQ(button, SColor(0x96960000));
    EXPECT_EQ(key->buttonParts()[1]->getMaterial(0).EmissiveColor, SColor(0x96c80000));
    EXPECT_EQ(key->color(), SColor(0x96960000));

    key->setPressed(true);
    EXPECT_FLOAT_EQ(key->buttonParts()[0]->getPosition().Y, 1.5f);
    // A press adds 100 to each channel of the parts, stopping at 255: 150, 0, 0 becomes 250, 100,
    // 100, and the ring's 200 becomes 255. The key's own colour gains only 50.
    EXPECT_EQ(key->buttonParts()[0]->getMaterial(0).EmissiveColor, SColor(0x96fa6464));
    EXPECT_EQ(key->buttonParts()[1]->getMaterial(0).EmissiveColor, SColor(0x96ff6464));
    EXPECT_EQ(key->color(), SColor(0x96c83232));

    key->setPressed(false);
    EXPECT_FLOAT_EQ(key->buttonParts()[0]->getPosition().Y, 0.0f);
    EXPECT_EQ(key->buttonParts()[0]->getMaterial(0).EmissiveColor, button);
    EXPECT_EQ(key->color(), SColor(0x96960000));
}

TEST_F(HighwayTest, TheHitGlowExistsOnlyWithGlowFramesAndStartsHidden)
{
    Stage* bare = makeStage();
    EXPECT_EQ(bare->fretKeys[0]->glow(), nullptr);
    bare->fretKeys[0]->startGlow();
    EXPECT_FALSE(bare->fretKeys[0]->glowing());

    // The frames have to be there before the stage is made, so a second stage is built after them.
    irr::video::IImage* frame =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
    driver->addTexture("hitglowchip0", frame);
    driver->addTexture("hitglowchip1", frame);
    // addTexture makes a texture of its own from the image, so the test's reference can go.
    frame->drop();
    Stage* stage = makeStage();
    Key* key = stage->fretKeys[4];
    ASSERT_NE(key->glow(), nullptr);
    EXPECT_FALSE(key->glowing());
    EXPECT_EQ(key->glow()->getPosition(), irr::core::vector3df(30, 5, -300));
    EXPECT_EQ(key->glow()->getAnimators().size(), 1u);
    key->startGlow();
    EXPECT_TRUE(key->glowing());
    key->stopGlow();
    EXPECT_FALSE(key->glowing());
}

TEST_F(HighwayTest, PlacementSetsViewportsHudSideAndCameraProportions)
{
    Stage* stage = makeStage(false, -1);
    EXPECT_NE(scene->getActiveCamera(), stage->camera) << "only the local camera is made active";
    applyPlacement(*stage, HighwayPlacement{irr::core::rect<irr::s32>(400, 0, 800, 600),
                                            irr::core::rect<irr::s32>(0, 0, 800, 600), false});
    EXPECT_EQ(stage->viewRect, irr::core::rect<irr::s32>(400, 0, 800, 600));
    EXPECT_EQ(stage->hudRect, irr::core::rect<irr::s32>(0, 0, 800, 600));
    EXPECT_EQ(stage->hudLeft, 0);
    // The proportions follow the view, 400 x 600, not the HUD's rectangle or the window.
    EXPECT_FLOAT_EQ(stage->camera->getAspectRatio(), 400.0f / 600.0f);
}

} // namespace
} // namespace fbz

namespace fbz
{
namespace
{

TEST_F(HighwayTest, AHitTailIsCutAtTheStrikeLine)
{
    Stage* stage = makeStage();
    // 150 units/s; at 2.133 s the head stands 20 units past the line.
    Note* hit = releaseNote(*stage, 0, false, 0, 40.0, 2.0, 0.0);
    Note* missed = releaseNote(*stage, 1, false, 0, 40.0, 2.0, 0.0);
    Note* pending = releaseNote(*stage, 2, false, 0, 40.0, 2.0, 0.0);
    animateAt(1000 + 2133);
    ASSERT_NEAR(hit->getPosition().Z, -320.0f, 0.1f);
    hit->markHit();
    // Hit first and then missed, so the cut that a hit brings has to be undone.
    missed->markHit();
    missed->markMissed();
    irr::video::S3DVertex v[6];
    ASSERT_TRUE(hit->drawnTail(v));
    // Positions are relative to the note. The head is 20 units past the line, so the line is at Z
    // 20 of a tail that runs from 0 to 40.
    EXPECT_NEAR(v[0].Pos.Z, 20.0f, 0.1f) << "the near edge moves to the line";
    EXPECT_NEAR(v[1].Pos.Z, 20.0f, 0.1f);
    EXPECT_EQ(v[0].Color, hit->fretColor());
    EXPECT_FLOAT_EQ(v[4].Pos.Z, 40.0f) << "the far end stays";
    ASSERT_TRUE(missed->drawnTail(v));
    EXPECT_FLOAT_EQ(v[0].Pos.Z, 0.0f) << "a missed tail is not cut";
    ASSERT_TRUE(pending->drawnTail(v));
    EXPECT_FLOAT_EQ(v[0].Pos.Z, 0.0f);

    animateAt(1000 + 2300); // the tail's end is past the line now
    // The head is at -345, so the tail ends at -305; with nothing of it left before the line,
    // drawnTail returns false.
    EXPECT_FALSE(hit->drawnTail(v));
}

} // namespace
} // namespace fbz
