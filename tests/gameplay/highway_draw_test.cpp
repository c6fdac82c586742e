/*
 * Checks what one draw does when several highways share a scene: the active camera decides which
 * highway moves and is drawn, while every highway's light counts in each view. The second half
 * checks the batches a stage gathers from its notes, tails and heads alike: collect() fills them
 * and returns how many there are, one for each look, with corners already in world space, and
 * batch(i) reads them afterwards. Draw counts, light counts and the triangles counted by the null
 * driver stand in for a picture.
 */
#include "highway_fixture.h"

#include "gameplay/highway_layout.h"
#include "gameplay/note.h"
#include "gameplay/note_heads.h"
#include "gameplay/note_tails.h"

namespace fbz
{
namespace
{

using irr::core::vector3df;

// Counts how often the scene draws it.
class DrawProbe : public irr::scene::ISceneNode
{
  public:
    DrawProbe(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* scene)
        : ISceneNode(parent, scene), box_(-1, -1, -1, 1, 1, 1)
    {
        // With culling on, a probe outside the view would not be drawn either; with it off, the
        // count depends only on which highway the view takes in.
        setAutomaticCulling(irr::scene::EAC_OFF);
    }
    void OnRegisterSceneNode() override
    {
        if (IsVisible)
            SceneManager->registerNodeForRendering(this);
        ISceneNode::OnRegisterSceneNode();
    }
    void render() override { ++draws; }
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }

    int draws = 0;

  private:
    irr::core::aabbox3d<irr::f32> box_;
};

// Records how many lights each drawn view is lit by.
class LightCounter : public irr::scene::ILightManager
{
  public:
    void OnPreRender(irr::core::array<irr::scene::ISceneNode*>& lights) override
    {
        // Called once for each drawAll, after the nodes have registered, so the list is complete
        // and counts gets one entry for each view.
        counts.push_back(lights.size());
    }
    void OnPostRender() override {}
    void OnRenderPassPreRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
    void OnRenderPassPostRender(irr::scene::E_SCENE_NODE_RENDER_PASS) override {}
    void OnNodePreRender(irr::scene::ISceneNode*) override {}
    void OnNodePostRender(irr::scene::ISceneNode*) override {}

    std::vector<irr::u32> counts;
};

TEST_F(HighwayTest, EachHighwayIsDrawnThroughItsOwnCameraAndLitByEveryStage)
{
    Stage* local = makeStage();
    Stage* other = makeStage(false, -1);
    setStageX(*other, kStageSpacing);
    auto* localProbe = new DrawProbe(local, scene);
    auto* otherProbe = new DrawProbe(other, scene);
    // The parent took its own reference in the constructor, so after the drop the stage owns the
    // probe.
    localProbe->drop();
    otherProbe->drop();
    auto* lights = new LightCounter;
    scene->setLightManager(lights);
    lights->drop();

    scene->setActiveCamera(local->camera);
    scene->drawAll();
    EXPECT_EQ(localProbe->draws, 1);
    EXPECT_EQ(otherProbe->draws, 0) << "another highway is not drawn in this view";
    scene->setActiveCamera(other->camera);
    scene->drawAll();
    EXPECT_EQ(localProbe->draws, 1);
    EXPECT_EQ(otherProbe->draws, 1);
    EXPECT_EQ(lights->counts, (std::vector<irr::u32>{2, 2})) << "both lights light both views";

    // A camera that belongs to no highway sees them all.
    scene->setActiveCamera(scene->addCameraSceneNode());
    scene->drawAll();
    EXPECT_EQ(localProbe->draws, 2);
    EXPECT_EQ(otherProbe->draws, 2);
    // The scene held the last reference to the counter, so this frees it and counts must be read
    // before.
    scene->setLightManager(nullptr);
}

TEST_F(HighwayTest, AHighwayMovesWhenDrawnThroughItsOwnCameraAndItsLightEverywhere)
{
    Stage* local = makeStage();
    Stage* other = makeStage(false, -1);
    setStageX(*other, kStageSpacing);
    Note* localNote = releaseNote(*local, 0, false, 0, 0.0, 2.0, 0.0);
    Note* otherNote = releaseNote(*other, 0, false, 0, 0.0, 2.0, 0.0);

    // Only the clock is set, without animateAt: the movement has to come from drawAll, which
    // animates the scene before it draws.
    timer->setTime(1000 + 1000); // half way
    scene->setActiveCamera(local->camera);
    scene->drawAll();
    EXPECT_NEAR(localNote->getPosition().Z, -150.0f, 0.1f);
    EXPECT_NEAR(otherNote->getPosition().Z, 0.0f, 0.1f) << "not drawn yet, not moved";
    // The light must take its new place although its highway's notes stand still in this view.
    EXPECT_EQ(other->light->getAbsolutePosition(),
              vector3df(kStageSpacing + 200.0f, 200.0f, -350.0f))
        << "the other highway's light lights this view from its place";

    scene->setActiveCamera(other->camera);
    scene->drawAll();
    EXPECT_NEAR(otherNote->getPosition().Z, -150.0f, 0.1f);

    timer->setTime(1000 + 1500);
    scene->setActiveCamera(scene->addCameraSceneNode());
    scene->drawAll();
    EXPECT_NEAR(localNote->getPosition().Z, -225.0f, 0.1f) << "a camera of no highway";
    EXPECT_NEAR(otherNote->getPosition().Z, -225.0f, 0.1f) << "moves them all";
}

TEST_F(HighwayTest, TailsAreGatheredInWorldSpaceOneBatchPerLook)
{
    Stage* stage = makeStage(false, -1);
    setStageX(*stage, 2 * kStageSpacing);
    Note* first = releaseNote(*stage, 0, false, 0, 40.0, 2.0, 0.0);
    Note* second = releaseNote(*stage, 4, false, 1, 30.0, 2.0, 0.0);
    Note* held = releaseNote(*stage, 2, false, 1, 40.0, 2.0, 0.0);
    Note* hidden = releaseNote(*stage, 1, false, 1, 40.0, 2.0, 0.0);
    hidden->setVisible(false);
    animateAt(1500); // a quarter of the way: 75 units down the highway
    // The head is still short of the strike line, so the lit tail is whole and counts as a look of
    // its own.
    held->markHit();

    ASSERT_EQ(stage->tails->collect(), 4u) << "pending body and end, lit body and end";
    const NoteTails::Batch& bodies = stage->tails->batch(0);
    EXPECT_EQ(bodies.material->getTexture(0), driver->findTexture("tailtex"));
    EXPECT_EQ(stage->tails->batch(1).material->getTexture(0), driver->findTexture("tailendtex"));
    EXPECT_EQ(stage->tails->batch(2).material->getTexture(0), driver->findTexture("btailtex"));
    EXPECT_EQ(stage->tails->batch(3).material->getTexture(0), driver->findTexture("btailendtex"));
    ASSERT_EQ(bodies.vertices.size(), 8u) << "four corners for each of the two pending notes";
    // Two triangles to a quad make six indices; the second quad starts at index 6 and has to be
    // shifted by the four corners before it.
    ASSERT_EQ(bodies.indices.size(), 12u);
    EXPECT_EQ(bodies.indices[6], 4u) << "the second quad indexes its own corners";

    // The near left corner of each tail: the stage's place, the lane and the note's depth.
    const vector3df firstCorner = bodies.vertices[0].Pos;
    EXPECT_FLOAT_EQ(firstCorner.X, 2 * kStageSpacing + laneX(0, false) - 2.9f);
    EXPECT_NEAR(firstCorner.Z, first->getPosition().Z, 0.001f);
    EXPECT_NEAR(firstCorner.Z, -75.0f, 0.1f);
    EXPECT_FLOAT_EQ(bodies.vertices[4].Pos.X, 2 * kStageSpacing + laneX(4, false) - 2.9f);
    EXPECT_EQ(bodies.vertices[4].Color, second->tailVertices()[0].Color);

    // Once the lit tail has passed the strike line, only the pending tails are left.
    animateAt(1000 + 2400);
    // At 150 units/s the heads are at -360. The lit tail of 40 ends at -320, past the line at
    // -300, so nothing of it is left; the pending ones are not cut and keep both their batches.
    EXPECT_EQ(stage->tails->collect(), 2u);
    EXPECT_EQ(stage->tails->batch(0).vertices.size(), 8u);
}

// Highways whose gems have two mesh parts, boxes of the given size in mesh units.
class GemHeadsTest : public HighwayTest
{
  protected:
    void SetUp() override
    {
        // The base creates the scene and its mesh cache, so it has to run first.
        HighwayTest::SetUp();
        for (const char* part : {"data/note.dae#body-mesh1", "data/note.dae#rim-mesh2"})
            addCubeToCache(part, vector3df(0.6f, 0.2f, 0.6f));
    }

    // Triangles the driver is given for one frame through the stage's camera.
    irr::u32 trianglesDrawn(Stage& stage)
    {
        scene->setActiveCamera(stage.camera);
        // beginScene resets the driver's count and endScene records it, so the count is read only
        // after both.
        driver->beginScene();
        scene->drawAll();
        driver->endScene();
        return driver->getPrimitiveCountDrawn();
    }
};

TEST_F(GemHeadsTest, HeadsAreGatheredInWorldSpaceOneBatchPerLook)
{
    Stage* stage = makeStage(false, -1);
    setStageX(*stage, 2 * kStageSpacing);
    Note* first = releaseNote(*stage, 0, false, 0, 0.0, 2.0, 0.0);
    Note* other = releaseNote(*stage, 4, false, 1, 0.0, 2.0, 0.0);
    Note* second = releaseNote(*stage, 0, false, 2, 0.0, 2.0, 0.0);
    Note* hidden = releaseNote(*stage, 0, false, 3, 0.0, 2.0, 0.0);
    Note* struck = releaseNote(*stage, 0, false, 4, 0.0, 2.0, 0.0);
    hidden->setVisible(false);
    animateAt(1500); // a quarter of the way: 75 units down the highway
    struck->markHit();
    // A miss leaves the head's look alone, so this note shares the green batch with the first.
    second->markMissed();
    ASSERT_EQ(first->headParts().size(), 2u);

    // The theme colours bodies by fret and rims white: a batch of bodies for each fret
    // colour, and one for the rims of every fret.
    ASSERT_EQ(stage->heads->collect(), 3u);
    // The batches come in the order their looks first turn up: green body, white rim, then the
    // body of fret 4.
    const NoteHeads::Batch& green = stage->heads->batch(0);
    const NoteHeads::Batch& rims = stage->heads->batch(1);
    EXPECT_EQ(green.material, first->headParts()[0]->getMaterial(0));
    EXPECT_EQ(rims.material, other->headParts()[1]->getMaterial(0));
    EXPECT_EQ(stage->heads->batch(2).material, other->headParts()[0]->getMaterial(0));
    const irr::scene::IMeshBuffer* box = first->headParts()[0]->getMesh()->getMeshBuffer(0);
    const irr::u32 boxVertices = box->getVertexCount();
    ASSERT_EQ(green.vertices.size(), 2u * boxVertices)
        << "the first and the missed note; not the hidden nor the struck one";
    ASSERT_EQ(green.indices.size(), 2u * box->getIndexCount());
    EXPECT_EQ(green.indices[box->getIndexCount()], boxVertices + box->getIndices()[0])
        << "the second part indexes its own vertices";
    EXPECT_EQ(rims.vertices.size(), 3u * boxVertices);

    // Scaled 18 and turned upside down about x, at the lane of the stage's highway; normals
    // turned by the inverse transpose, so they keep the length the driver would give them.
    const irr::video::S3DVertex& mesh =
        static_cast<const irr::video::S3DVertex*>(box->getVertices())[0];
    const irr::video::S3DVertex& placed = green.vertices[0];
    // Half a turn about x keeps X and negates Y and Z: a corner at (0.3, 0.1, 0.3) lands at (5.4,
    // -1.8, -5.4) from the note.
    EXPECT_NEAR(placed.Pos.X, 2 * kStageSpacing + laneX(0, false) + 18.0f * mesh.Pos.X, 0.001f);
    EXPECT_NEAR(placed.Pos.Y, -18.0f * mesh.Pos.Y, 0.001f);
    EXPECT_NEAR(placed.Pos.Z, first->getPosition().Z - 18.0f * mesh.Pos.Z, 0.001f);
    EXPECT_NEAR(first->getPosition().Z, -75.0f, 0.1f);
    // The same turn, but divided by 18 instead of multiplied: a normal of (0, 1, 0) becomes about
    // (0, -0.056, 0).
    EXPECT_NEAR(placed.Normal.X, mesh.Normal.X / 18.0f, 1e-5f);
    EXPECT_NEAR(placed.Normal.Y, -mesh.Normal.Y / 18.0f, 1e-5f);
    EXPECT_NEAR(placed.Normal.Z, -mesh.Normal.Z / 18.0f, 1e-5f);
    EXPECT_EQ(placed.Color, mesh.Color);
    EXPECT_EQ(placed.TCoords, mesh.TCoords);
}

TEST_F(GemHeadsTest, EveryHeadIsDrawnOnceInAView)
{
    Stage* stage = makeStage();
    // The frame without notes counts what the stage itself draws, which is taken off below.
    const irr::u32 empty = trianglesDrawn(*stage);
    const irr::u32 boxTriangles = 12;
    // A tail's body and its end are a quad each, and both are drawn even at length 0.
    const irr::u32 tailTriangles = 4;
    const struct {
        const char* name;
        bool seeThrough; // one part of the last note: drawn by the scene, not gathered
    } cases[] = {{"opaque parts", false}, {"one see-through part", true}};
    for (const auto& c : cases) {
        for (Note* note : {releaseNote(*stage, 1, false, 0, 0.0, 2.0, 0.0),
                           releaseNote(*stage, 3, false, 1, 0.0, 2.0, 0.0)})
            ASSERT_EQ(note->headParts().size(), 2u);
        // The last note's rim must leave the batch yet be drawn by the scene, so the total stays
        // the same: missing from both or present in both would change it.
        if (c.seeThrough)
            stage->noteLists[3].back()->headParts()[1]->getMaterial(0).MaterialType =
                irr::video::EMT_TRANSPARENT_ADD_COLOR;
        // The second pass adds two notes to those of the first, so 2 notes give 56 triangles and
        // then 4 give 112.
        const irr::u32 notes = stage->noteLists[1].size() + stage->noteLists[3].size();
        EXPECT_EQ(trianglesDrawn(*stage) - empty, notes * (2 * boxTriangles + tailTriangles))
            << c.name;
        EXPECT_EQ(stage->heads->collect(), 3u) << c.name << ": two fret colours and the rims";
    }
    const NoteHeads::Batch& rims = stage->heads->batch(1);
    // A box has 36 indices; four rims less one leave three.
    EXPECT_EQ(rims.indices.size(), 3u * 36u) << "the see-through rim is left to the scene";

    stage->noteLists[1][0]->markHit();
    // 4 * 28 - 24 = 88: the two boxes go, the struck note's tail stays.
    EXPECT_EQ(trianglesDrawn(*stage) - empty, 4 * (2 * boxTriangles + tailTriangles) - 24)
        << "a struck note's head is gone";
}

} // namespace
} // namespace fbz
