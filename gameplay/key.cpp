/*
 * Builds and draws one fret button and its hit glow. The constructor adds whatever button meshes
 * the cache holds and also prepares a flat quad, which render() draws only if no mesh was found.
 * Pressing updates both forms from colours saved at construction, so repeated presses never drift.
 * The glow is an optional child billboard that is built hidden, then only shown and hidden.
 */
#include "gameplay/key.h"

#include "gameplay/highway_layout.h"
#include "gameplay/mesh_parts.h"

#include <algorithm>
#include <cstdio>

namespace fbz
{

using namespace irr;

namespace
{

const u16 kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
constexpr float kKeyHalfWidth = 6.0f;
constexpr float kKeyHalfDepth = 5.0f;
constexpr float kPressedLift = 1.5f;
constexpr float kGlowHeight = 5.0f;
constexpr s32 kGlowFrameMs = 35;

// Each channel is capped at 255 and alpha is kept: adding 100 turns 200 into 255 and 120 into 220.
video::SColor brighter(video::SColor color, u32 amount)
{
    return video::SColor(color.getAlpha(), std::min<u32>(color.getRed() + amount, 255),
                         std::min<u32>(color.getGreen() + amount, 255),
                         std::min<u32>(color.getBlue() + amount, 255));
}

} // namespace

// The parent must not be null: its scene manager is read before the body runs.
Key::Key(scene::ISceneNode* parent, const StageLook& look, int fret)
    : ISceneNode(parent, parent->getSceneManager()), x(laneX(fret, look.lefthanded)),
      box_(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
    baseColor_ = firstSetColor(look.theme->keySets, fret);
    parts_ = addMeshParts(this, SceneManager, "key.dae#", nullptr, look.theme->keySets, fret,
                          core::vector3df(x, 0.0f, kStrikeDepth));
    // Saved while the button is up, in the order of parts_, so that setPressed can pair part and
    // colour by index.
    for (scene::IMeshSceneNode* part : parts_)
        partColors_.push_back(part->getMaterial(0).EmissiveColor);

    material_.MaterialType = video::EMT_TRANSPARENT_VERTEX_ALPHA;
    material_.Lighting = false;
    material_.BackfaceCulling = false;
    const float y = -0.1f;
    // Here near is the edge with the larger Z and far the one with the smaller.
    const float near = kStrikeDepth + kKeyHalfDepth;
    const float far = kStrikeDepth - kKeyHalfDepth;
    vertices_[0] = video::S3DVertex(x - kKeyHalfWidth, y, far, 0, 1, 0, baseColor_, 0, 0);
    vertices_[1] = video::S3DVertex(x - kKeyHalfWidth, y, near, 0, 1, 0, baseColor_, 0, 1);
    vertices_[2] = video::S3DVertex(x + kKeyHalfWidth, y, near, 0, 1, 0, baseColor_, 1, 1);
    vertices_[3] = video::S3DVertex(x + kKeyHalfWidth, y, far, 0, 1, 0, baseColor_, 1, 0);
    for (const video::S3DVertex& v : vertices_)
        box_.addInternalPoint(v.Pos);
    buildGlow();
}

void Key::buildGlow()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    core::array<video::ITexture*> chips;
    char name[32];
    // Frames are numbered from 0 and the first gap ends the search: with 0, 1 and 3 present, only
    // 0 and 1 are used. findTexture doesn't load files, so the frames must be loaded before the
    // key is built.
    for (int i = 0;; ++i) {
        std::snprintf(name, sizeof name, "hitglowchip%d", i);
        video::ITexture* chip = driver->findTexture(name);
        if (!chip)
            break;
        chips.push_back(chip);
    }
    if (chips.empty())
        return;
    // The first frame sets the size for all: 100 by 50 pixels gives a billboard of 20 by 10 units.
    const core::dimension2d<u32> size = chips[0]->getOriginalSize();
    glow_ = SceneManager->addBillboardSceneNode(
        this, core::dimension2d<f32>(size.Width / 5.0f, size.Height / 5.0f),
        core::vector3df(x, kGlowHeight, kStrikeDepth));
    scene::ISceneNodeAnimator* animator =
        SceneManager->createTextureAnimator(chips, kGlowFrameMs, true);
    glow_->addAnimator(animator);
    // The node holds its own reference to the animator, so the one from creation is released here.
    animator->drop();
    glow_->setMaterialTexture(0, chips[0]);
    glow_->setMaterialType(video::EMT_TRANSPARENT_ADD_COLOR);
    glow_->setMaterialFlag(video::EMF_LIGHTING, false);
    glow_->setVisible(false);
}

void Key::OnRegisterSceneNode()
{
    // Highways stand apart in one scene: each camera draws only what it can see.
    if (IsVisible && !SceneManager->isCulled(this))
        SceneManager->registerNodeForRendering(this, scene::ESNRP_SKY_BOX);
    // Runs even when the quad is culled, because it registers the children: the button meshes and
    // the glow.
    ISceneNode::OnRegisterSceneNode();
}

void Key::render()
{
    if (!parts_.empty())
        return;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    // The lift goes into a copy of the transform, so the node and its glow stay in place.
    core::matrix4 transform = AbsoluteTransformation;
    if (pressed_)
        transform.setTranslation(transform.getTranslation() + core::vector3df(0, kPressedLift, 0));
    driver->setTransform(video::ETS_WORLD, transform);
    driver->setMaterial(material_);
    driver->drawIndexedTriangleList(vertices_, 4, kQuadIndices, 2);
}

// Sets absolute heights and colours rather than adding to them, so a repeated call with the same
// state changes nothing.
void Key::setPressed(bool pressed)
{
    pressed_ = pressed;
    for (std::size_t i = 0; i < parts_.size(); ++i) {
        core::vector3df position = parts_[i]->getPosition();
        position.Y = pressed ? kPressedLift : 0.0f;
        parts_[i]->setPosition(position);
        parts_[i]->getMaterial(0).EmissiveColor =
            pressed ? brighter(partColors_[i], 100) : partColors_[i];
    }
    // The quad is recoloured even when meshes are drawn instead, since color() reads its vertices.
    const video::SColor color = pressed ? brighter(baseColor_, 50) : baseColor_;
    for (video::S3DVertex& v : vertices_)
        v.Color = color;
}

void Key::startGlow()
{
    if (glow_ && !glow_->isVisible())
        glow_->setVisible(true);
}

void Key::stopGlow()
{
    if (glow_ && glow_->isVisible())
        glow_->setVisible(false);
}

} // namespace fbz
