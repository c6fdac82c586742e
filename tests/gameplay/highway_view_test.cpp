// Every highway shows its five fret buttons whole in its own view, in every layout and on
// small and large screens.
#include "highway_fixture.h"

#include "gameplay/highway_layout.h"
#include "gameplay/key.h"

#include <cstdlib>
#include <string>

namespace fbz
{
namespace
{

using irr::core::vector3df;

// Where a point of the world lands in a camera's view: -1 to 1 across and up the viewport
// when it is in sight.
irr::core::vector2df inView(const irr::scene::ICameraSceneNode& camera, const vector3df& point)
{
    // The view matrix is rebuilt from the camera's position, target and up vector, so nothing has
    // to be rendered before the check.
    irr::core::matrix4 view;
    view.buildCameraLookAtMatrixLH(camera.getAbsolutePosition(), camera.getTarget(),
                                   camera.getUpVector());
    // The right-hand matrix acts first: a point goes from the world to camera space, then through
    // the projection.
    const irr::core::matrix4 clip = camera.getProjectionMatrix() * view;
    irr::f32 p[4] = {point.X, point.Y, point.Z, 1.0f};
    // Overwrites p in place. p[3] is then the divisor for perspective: a result of (2, 1, z, 4)
    // lands at (0.5, 0.25).
    clip.multiplyWith1x4Matrix(p);
    // A point at or behind the camera would divide by zero or come out mirrored, perhaps inside
    // the view. The value 10 lies outside -1 to 1 on both axes, so such a corner fails both
    // checks.
    if (p[3] <= 0)
        return {10.0f, 10.0f}; // behind the camera
    return {p[0] / p[3], p[1] / p[3]};
}

// A highway is animated only through its own camera; here every node is placed at once.
void placeTree(irr::scene::ISceneNode& node)
{
    // The parent goes first, because a child's absolute transform is built from its parent's.
    node.updateAbsolutePosition();
    for (irr::scene::ISceneNode* child : node.getChildren())
        placeTree(*child);
}

// The world-space boxes of one fret button: its own quad and its mesh parts.
std::vector<irr::core::aabbox3df> buttonBoxes(const Key& key)
{
    // These boxes use the nodes' absolute transforms, so placeTree must have run since the last
    // move.
    std::vector<irr::core::aabbox3df> boxes = {key.getTransformedBoundingBox()};
    for (const irr::scene::IMeshSceneNode* part : key.buttonParts())
        boxes.push_back(part->getTransformedBoundingBox());
    return boxes;
}

struct ScreenCase {
    irr::u32 width;
    irr::u32 height;
};

class WholeButtons : public HighwayTest, public testing::WithParamInterface<ScreenCase>
{
  protected:
    // The parameter can already be read in the constructor, which runs before SetUp, so the size
    // is there for any setup done in that step.
    WholeButtons() { windowSize = {GetParam().width, GetParam().height}; }
};

// Tries one to nine highways in each of the three layouts, 27 arrangements for each screen size,
// and projects every corner of every fret button through the highway's own camera.
TEST_P(WholeButtons, EveryHighwayShowsItsFiveFretButtonsWhole)
{
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "ctest sets FBZ_SOURCE_DIR";
    ASSERT_NE(scene->getMesh((std::string(source) + "/data/key.dae").c_str()), nullptr);
    const int width = static_cast<int>(GetParam().width);
    const int height = static_cast<int>(GetParam().height);
    for (HighwayLayout layout :
         {HighwayLayout::Disabled, HighwayLayout::Splitscreen, HighwayLayout::PiP}) {
        for (int others = 0; others <= 8; ++others) {
            SCOPED_TRACE(testing::Message() << "layout " << static_cast<int>(layout) << ", "
                                            << others + 1 << " players");
            std::vector<Stage*> stages;
            // Only the first stage gets the local id. The stages stand side by side along X, the
            // third one at twice kStageSpacing.
            for (int i = 0; i <= others; ++i) {
                Stage* stage = makeStage(false, i == 0 ? kLocalStageId : -1);
                setStageX(*stage, kStageSpacing * static_cast<float>(i));
                stages.push_back(stage);
            }
            const std::vector<HighwayPlacement> placements =
                placeHighways(others, width, height, layout);
            // The loop below uses one index for both lists, so a difference in length must stop
            // the test here.
            ASSERT_EQ(placements.size(), stages.size());
            // Has to come after setStageX, or the boxes would be measured where the stages stood
            // before.
            placeTree(*scene->getRootSceneNode());
            for (std::size_t i = 0; i < stages.size(); ++i) {
                applyPlacement(*stages[i], placements[i]);
                // Without mesh parts only the flat quad would be measured, and the test could pass
                // without looking at the button's real shape.
                ASSERT_FALSE(stages[i]->fretKeys[0]->buttonParts().empty());
                for (int fret = 0; fret < kFretCount; ++fret) {
                    for (const irr::core::aabbox3df& box :
                         buttonBoxes(*stages[i]->fretKeys[fret])) {
                        vector3df corners[8];
                        // Eight corners are enough: when all are in front of the camera and inside
                        // the view, everything between them is too.
                        box.getEdges(corners);
                        for (const vector3df& corner : corners) {
                            const irr::core::vector2df at = inView(*stages[i]->camera, corner);
                            EXPECT_LE(std::abs(at.X), 1.0f)
                                << "highway " << i << ", fret " << fret << " cut off at the side";
                            EXPECT_LE(std::abs(at.Y), 1.0f) << "highway " << i << ", fret " << fret;
                        }
                    }
                }
            }
            for (Stage* stage : stages)
                stage->remove();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, WholeButtons,
                         testing::Values(ScreenCase{640, 480}, ScreenCase{1280, 1024}),
                         [](const testing::TestParamInfo<ScreenCase>& info) {
                             // Test names may hold only letters, digits and underscores, hence
                             // "640x480".
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
} // namespace fbz
