/*
 * Checks that a gem is drawn with its coarse mesh where it looks small and its full mesh where it
 * looks large, judged anew for the camera in use. The fixture caches boxes of two sizes under the
 * names the notes look up, a note is released and moved by the engine clock, and a draw through a
 * camera settles the level. The size of the boxes then tells which mesh is shown, so the tests
 * fill the cache before releasing a note and draw before reading the level.
 */
#include "highway_fixture.h"

#include "gameplay/gem_parts.h"
#include "gameplay/highway_layout.h"
#include "gameplay/key.h"
#include "gameplay/note.h"
#include "gameplay/view_scale.h"

#include <cmath>
#include <string>

namespace fbz
{
namespace
{

using irr::core::vector3df;
using irr::video::SColor;

TEST(ViewScale, AWidthShrinksWithDepthAlongTheViewNotWithDistance)
{
    // The width in pixels is width times scale over depth: 10 * 500 / 100 = 50, and 25 at depth
    // 200. The third case lies about 131.5 from the eye but only 100 deep, so it must still give
    // 50; dividing by the distance would give about 38.
    const ViewScale view{vector3df(0, 0, 0), vector3df(0, 0, 1), 500.0f};
    const struct {
        const char* name;
        vector3df centre;
        float pixels;
    } cases[] = {
        {"on the axis", vector3df(0, 0, 100), 50.0f},
        {"twice as deep", vector3df(0, 0, 200), 25.0f},
        {"beside the axis at the same depth", vector3df(80, -30, 100), 50.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(projectedWidth(view, c.centre, 10.0f), c.pixels) << c.name;
    EXPECT_TRUE(std::isinf(projectedWidth(view, vector3df(0, 0, 0), 10.0f))) << "at the eye";
    EXPECT_TRUE(std::isinf(projectedWidth(view, vector3df(0, 0, -5), 10.0f))) << "behind it";
    EXPECT_TRUE(std::isinf(projectedWidth(ViewScale{}, vector3df(0, 0, 50), 10.0f)))
        << "no view: near";
}

// Gems small enough to be drawn coarse at the far end of the highway: their parts are boxes
// 0.6 mesh units across (10.8 highway units on the highway), and the coarse parts are boxes of
// another size, so a test can tell which is shown.
class GemDetailTest : public HighwayTest
{
  protected:
    // Part names follow `file#part`, as in data/note.dae#body-mesh1. A null coarseFile adds full
    // boxes only, and everyCoarsePart false leaves the rim without a coarse box.
    void addGem(const char* file, const char* coarseFile, bool everyCoarsePart = true)
    {
        for (const char* part : {"body-mesh1", "rim-mesh2"}) {
            addCubeToCache((std::string("data/") + file + "#" + part).c_str(), kFullSize);
            if (coarseFile && (everyCoarsePart || std::string(part) == "body-mesh1"))
                addCubeToCache((std::string("data/") + coarseFile + "#" + part).c_str(),
                               kCoarseSize);
        }
    }

    // True when every part of the head shows its coarse box, false when every part its full
    // one.
    bool showsCoarse(Note* note)
    {
        int coarse = 0;
        int full = 0;
        for (irr::scene::ISceneNode* child : note->getChildren()) {
            const auto* part = static_cast<irr::scene::IMeshSceneNode*>(child);
            // The node's box is in mesh units, before the scale of 18, so the widths compare
            // exactly with the sizes given to the cubes.
            const float extent = part->getBoundingBox().getExtent().X;
            coarse += extent == kCoarseSize.X;
            full += extent == kFullSize.X;
        }
        // A mix of sizes fails here. A head with no children counts zero of both and returns
        // false, so a false result alone does not prove that a gem is there.
        EXPECT_TRUE(coarse == 0 || full == 0) << "a head is coarse or full as a whole";
        EXPECT_EQ(note->drawnCoarse(), coarse > 0);
        return coarse > 0;
    }

    void drawThrough(Stage& stage)
    {
        // The level depends on the active camera, so it is set before the draw. drawAll also runs
        // the animators, at the stopped clock's time, which leaves the note where animateAt put
        // it.
        scene->setActiveCamera(stage.camera);
        scene->drawAll();
    }

    // Engine time when a note released at the start is 50 units short of the strike line
    // (a travel time of 2 seconds).
    static constexpr irr::u32 kFiftyUnitsShort = 1000 + 1667;
    const vector3df kFullSize{0.6f, 0.2f, 0.6f};
    const vector3df kCoarseSize{0.5f, 0.2f, 0.5f};
};

TEST_F(GemDetailTest, AFarGemIsDrawnCoarseAndANearOneInFullWithTheSameMaterials)
{
    addGem("note.dae", "notecoarse.dae");
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 3, false, 0, 0.0, 2.0, 0.0);
    std::vector<irr::video::SMaterial> given;
    // Copies taken before any draw, so a change of mesh that put back the mesh's own material
    // would show below.
    for (irr::scene::ISceneNode* part : note->getChildren())
        given.push_back(part->getMaterial(0));

    drawThrough(*stage);
    EXPECT_TRUE(showsCoarse(note)) << "at the release point";
    animateAt(kFiftyUnitsShort);
    drawThrough(*stage);
    EXPECT_FALSE(showsCoarse(note));

    std::size_t i = 0;
    for (irr::scene::ISceneNode* part : note->getChildren()) {
        const irr::video::SMaterial& now = part->getMaterial(0);
        EXPECT_EQ(now.EmissiveColor, given[i].EmissiveColor) << "part " << i;
        EXPECT_TRUE(now.Lighting);
        EXPECT_TRUE(now.FogEnable);
        ++i;
    }
    EXPECT_EQ(given[0].EmissiveColor, SColor(0x960000ff)) << "the fret's colour";
}

TEST_F(GemDetailTest, TheLevelIsChosenForEachViewAGemIsDrawnIn)
{
    addGem("note.dae", "notecoarse.dae");
    Stage* stage = makeStage();
    Note* note = releaseNote(*stage, 1, false, 0, 0.0, 2.0, 0.0);
    // After 1900 ms at 150 units/s the gem is at Z -285, about 55 units in front of the stage's
    // camera in Z and 1215 in front of the far one.
    animateAt(1000 + 1900);
    drawThrough(*stage);
    EXPECT_FALSE(showsCoarse(note));

    // A camera of no highway, far behind the stage's: the same gem is small in its view.
    irr::scene::ICameraSceneNode* far =
        scene->addCameraSceneNode(nullptr, vector3df(0, 200, -1500), vector3df(0, 0, -300));
    scene->setActiveCamera(far);
    scene->drawAll();
    EXPECT_TRUE(showsCoarse(note));
    drawThrough(*stage);
    EXPECT_FALSE(showsCoarse(note));
}

// One of the small highways of a picture-in-picture layout with eight other players.
class SmallViewGemTest : public GemDetailTest
{
  protected:
    SmallViewGemTest()
    {
        // Runs before SetUp, which creates the device with windowSize. A cell is a quarter of the
        // screen each way, so the window becomes 256 x 192.
        const irr::core::rect<irr::s32> view =
            placeHighways(8, 1024, 768, HighwayLayout::PiP)[1].view;
        windowSize.set(static_cast<irr::u32>(view.getWidth()),
                       static_cast<irr::u32>(view.getHeight()));
    }
};

TEST_F(SmallViewGemTest, AGemDrawnInFullOnAFullHighwayIsCoarseInASmallView)
{
    addGem("note.dae", "notecoarse.dae");
    Stage* stage = makeStage(false, -1);
    setStageX(*stage, kStageSpacing);
    Note* note = releaseNote(*stage, 2, false, 0, 0.0, 2.0, 0.0);
    animateAt(kFiftyUnitsShort);
    ASSERT_NEAR(note->getPosition().Z, kStrikeDepth + 50.0f, 0.5f);
    drawThrough(*stage);
    EXPECT_TRUE(showsCoarse(note));
}

TEST_F(GemDetailTest, HitAndMissedGemsLookAsBeforeAtBothLevels)
{
    addGem("note.dae", "notecoarse.dae");
    Stage* stage = makeStage();
    Note* farMissed = releaseNote(*stage, 0, false, 0, 40.0, 2.0, 0.0);
    Note* farHit = releaseNote(*stage, 1, false, 0, 40.0, 2.0, 0.0);
    drawThrough(*stage);
    ASSERT_TRUE(showsCoarse(farMissed));
    ASSERT_TRUE(showsCoarse(farHit));

    farMissed->markMissed();
    farHit->markHit();
    EXPECT_EQ(farMissed->getChildren().size(), 2u) << "a missed gem keeps its head";
    EXPECT_EQ(farMissed->tailVertices()[0].Color, SColor(150, 0, 127, 0));
    EXPECT_TRUE(farHit->getChildren().empty()) << "a struck gem loses it";
    EXPECT_FALSE(farHit->drawnCoarse());
    // Drawn on towards the strike line: the missed head turns full, the struck one stays gone.
    animateAt(1000 + 1900);
    drawThrough(*stage);
    EXPECT_FALSE(showsCoarse(farMissed));
    EXPECT_EQ(farMissed->getChildren().size(), 2u);
    EXPECT_TRUE(farHit->getChildren().empty());

    Note* nearHit = releaseNote(*stage, 2, false, 1, 0.0, 2.0, 0.0);
    // nearHit was released at 2900, so 4800 is 1900 ms into its own travel and leaves it 15 units
    // short of the line.
    animateAt(1000 + 1900 + 1900);
    drawThrough(*stage);
    ASSERT_FALSE(showsCoarse(nearHit));
    nearHit->markHit();
    drawThrough(*stage);
    EXPECT_TRUE(nearHit->getChildren().empty());
}

TEST_F(GemDetailTest, HammerOnsTakeTheirOwnCoarseGem)
{
    addGem("note.dae", "notecoarse.dae");
    addGem("hopo.dae", "hopocoarse.dae");
    Stage* stage = makeStage();
    Note* tap = releaseNote(*stage, 4, true, 0, 0.0, 2.0, 0.0);
    drawThrough(*stage);
    ASSERT_TRUE(showsCoarse(tap));
    for (irr::scene::ISceneNode* child : tap->getChildren()) {
        irr::scene::IMesh* mesh = static_cast<irr::scene::IMeshSceneNode*>(child)->getMesh();
        const std::string name = scene->getMeshCache()->getMeshName(mesh).getPath().c_str();
        // The coarse boxes of both files are the same size, so only the cached name shows which
        // file was used; rfind from 0 tests for a prefix.
        EXPECT_EQ(name.rfind("data/hopocoarse.dae#", 0), 0u) << name;
    }
}

TEST_F(GemDetailTest, AGemWithoutACoarseMeshForEveryPartIsAlwaysDrawnInFull)
{
    const struct {
        const char* name;
        const char* coarseFile;
        bool everyPart;
    } cases[] = {
        {"no coarse file", nullptr, true},
        {"a coarse file lacking a part", "notecoarse.dae", false},
    };
    for (const auto& c : cases) {
        // gtest has already run SetUp once and runs TearDown at the end, so this pair keeps the
        // calls balanced and gives each case a new device with an empty mesh cache.
        TearDown();
        SetUp();
        addGem("note.dae", c.coarseFile, c.everyPart);
        Stage* stage = makeStage();
        Note* note = releaseNote(*stage, 0, false, 0, 0.0, 2.0, 0.0);
        drawThrough(*stage);
        EXPECT_FALSE(showsCoarse(note)) << c.name;
        EXPECT_EQ(note->getChildren().size(), 2u) << c.name;
    }
}

TEST_F(GemDetailTest, SphereHeadsStaySpheresAtAnyDistance)
{
    // Nothing is in the mesh cache, so the heads are spheres, which have no coarse form.
    Stage* stage = makeStage();
    Note* tap = releaseNote(*stage, 0, true, 0, 0.0, 2.0, 0.0);
    drawThrough(*stage);
    EXPECT_TRUE(tap->hasSphereHead());
    EXPECT_FALSE(tap->drawnCoarse());
    EXPECT_EQ(tap->getChildren().size(), 2u) << "a hammer-on's sphere keeps its white core";
    tap->markMissed();
    EXPECT_EQ(tap->sphereEmissive(), SColor(240, 0, 0, 0));
}

} // namespace
} // namespace fbz
