/*
 * Builds the fretboard as one textured quad and draws it before the solid parts of the scene. The
 * constructor derives a tile length from the image's proportions and sizes the quad from it. If
 * the image is missing it leaves early, with zero lengths and no quad; the node can still be
 * registered, so render() checks for the texture itself.
 */
#include "gameplay/neck.h"

#include "gameplay/highway_layout.h"

#include <cmath>

namespace fbz
{

using namespace irr;

namespace
{

const u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
// The quad reaches at least this far in both directions, so the scrolled board always
// covers what the camera sees.
constexpr float kMinimumHalfLength = 700.0f;
// Slightly below the key's flat quad at -0.1, so the two surfaces don't compete at the same depth.
constexpr float kNeckY = -0.19f;

} // namespace

Neck::Neck(scene::ISceneNode* parent, scene::ISceneManager* sceneManager)
    : ISceneNode(parent, sceneManager), box_(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
    video::ITexture* texture = sceneManager->getVideoDriver()->getTexture("data/neck.png");
    // A zero width would be divided by below.
    if (!texture || texture->getOriginalSize().Width == 0)
        return;
    const core::dimension2d<u32> size = texture->getOriginalSize();
    // The length that keeps the image's proportions at the board's full width: a board 50 wide and
    // an image of 100 by 200 give 100. The division is in floating point because the width comes
    // first.
    tile_ = 2.0f * kFretboardHalfWidth / size.Width * size.Height;
    // Rounded up to whole tiles: a tile of 150 gives 5 tiles, or 750, and a tile of 100 gives
    // exactly 700.
    halfLength_ = std::ceil(kMinimumHalfLength / tile_) * tile_;

    material_.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material_.Lighting = false;
    material_.BackfaceCulling = false;
    material_.setTexture(0, texture);
    core::matrix4 matrix;
    matrix.buildTextureTransform(core::PI / 2.0f, core::vector2df(0.5f, 0.5f),
                                 core::vector2df(0.0f, 0.0f),
                                 core::vector2df(1.0f, halfLength_ / tile_));
    material_.setTextureMatrix(0, matrix);

    const video::SColor color(200, 155, 155, 155);
    const float w = kFretboardHalfWidth;
    const float l = halfLength_;
    vertices_[0] = video::S3DVertex(-w, kNeckY, -l, 0, 1, 0, color, 0, 0);
    vertices_[1] = video::S3DVertex(-w, kNeckY, l, 0, 1, 0, color, 1, 0);
    vertices_[2] = video::S3DVertex(w, kNeckY, l, 0, 1, 0, color, 1, 1);
    vertices_[3] = video::S3DVertex(w, kNeckY, -l, 0, 1, 0, color, 0, 1);
    // The box is what culling tests, so it must reach the quad's corners or the board could vanish
    // while in view.
    for (const video::S3DVertex& v : vertices_)
        box_.addInternalPoint(v.Pos);
}

void Neck::OnRegisterSceneNode()
{
    // Highways stand apart in one scene: each camera draws only what it can see.
    if (IsVisible && !SceneManager->isCulled(this))
        SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
    // Children are registered even when the board itself is culled.
    ISceneNode::OnRegisterSceneNode();
}

void Neck::render()
{
    if (!hasTexture())
        return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    driver->setTransform(video::ETS_WORLD, AbsoluteTransformation);
    driver->setMaterial(material_);
    driver->drawIndexedTriangleList(vertices_, 4, kQuadIndices, 2);
}

} // namespace fbz
