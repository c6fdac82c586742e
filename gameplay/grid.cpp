/*
 * Draws a highway's fret strips and strike line as one scene node. The constructor computes the
 * vertices, indices and bounding box once, in the node's own space; afterwards each frame only
 * tests visibility and draws the stored arrays in a single call.
 */
#include "gameplay/grid.h"

#include "gameplay/highway_layout.h"

namespace fbz
{

using namespace irr;

Grid::Grid(scene::ISceneNode* parent, scene::ISceneManager* sceneManager, video::SColor color)
    : ISceneNode(parent, sceneManager), box_(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
    // Unlit, so the vertex colour shows as given and its alpha sets the blending.
    material_.MaterialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    material_.Lighting = false;
    material_.BackfaceCulling = false;
    auto addQuad = [&](int quad, float x1, float x2, float y, float z1, float z2) {
        video::S3DVertex* v = &vertices_[quad * 4];
        v[0] = video::S3DVertex(x1, y, z1, 0, 1, 0, color, 0, 0);
        v[1] = video::S3DVertex(x1, y, z2, 0, 1, 0, color, 0, 1);
        v[2] = video::S3DVertex(x2, y, z2, 0, 1, 0, color, 1, 1);
        v[3] = video::S3DVertex(x2, y, z1, 0, 1, 0, color, 1, 0);
        // Indices count from the start of the shared vertex array: quad 2 starts at vertex 8 and
        // gets 8, 9, 10, 8, 10, 11.
        const u16 first = static_cast<u16>(quad * 4);
        const u16 quadIndices[6] = {0, 1, 2, 0, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices_[quad * 6 + i] = static_cast<u16>(first + quadIndices[i]);
        for (int i = 0; i < 4; ++i)
            box_.addInternalPoint(v[i].Pos);
    };
    for (int fret = 0; fret < kFretCount; ++fret) {
        const float x = laneX(fret, false);
        addQuad(fret, x - 0.5f, x + 0.5f, -0.2f, 0.0f, -350.0f);
    }
    // Lies 0.02 above the strips and comes last in the index list, so it blends over them.
    addQuad(kStrikeLineQuad, -kFretboardHalfWidth, kFretboardHalfWidth, -0.18f, kStrikeDepth + 0.5f,
            kStrikeDepth - 0.5f);
}

// The sky box pass comes before the solid and transparent ones, so nodes in those passes are drawn
// over the grid.
void Grid::OnRegisterSceneNode()
{
    // Highways stand apart in one scene: each camera draws only what it can see.
    if (IsVisible && !SceneManager->isCulled(this))
        SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
    ISceneNode::OnRegisterSceneNode();
}

void Grid::render()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(material_);
    // The last count is in triangles, two per quad, not in indices.
    driver->drawIndexedTriangleList(vertices_, kQuadCount * 4, indices_, kQuadCount * 2);
}

} // namespace fbz
