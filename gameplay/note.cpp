/*
 * Builds one note, a head and a tail, and changes its look once it is judged. The head is made of
 * theme meshes, or of spheres when the cache has none, and a mesh head may switch to coarser
 * meshes when small on screen. The note doesn't draw its tail: drawnTail hands out the vertices,
 * cut at the strike line while the note is played. markHit removes the head and lights the tail,
 * while markMissed greys the note; neither is undone here.
 */
#include "gameplay/note.h"

#include "gameplay/highway_layout.h"
#include "gameplay/mesh_parts.h"

#include <algorithm>

namespace fbz
{

using namespace irr;

namespace
{

constexpr float kTailHalfWidth = 2.9f;
constexpr u32 kTailAlpha = 150;

const char* const kColorTextureNames[kFretCount] = {"green", "red", "yellow", "blue", "pink"};
const char* const kLightTextureNames[kFretCount] = {"lgreen", "lred", "lyellow", "lblue", "lpink"};

// The channel is unsigned, so the test prevents a wrap below zero: 200 becomes 50 and 100 becomes
// 0.
u32 darken(u32 channel)
{
    return channel > 150 ? channel - 150 : 0;
}
// Half as bright again, capped: 100 becomes 150, and 200 becomes 255 instead of 300.
u32 brighten(u32 channel)
{
    return std::min<u32>(channel * 3 / 2, 255);
}

// Tails lie along the highway; their images stand upright, so the texture turns a quarter.
core::matrix4 quarterTurn()
{
    core::matrix4 matrix;
    matrix.buildTextureTransform(core::PI / 2.0f, core::vector2df(0.5f, 0.5f),
                                 core::vector2df(0.0f, 0.0f), core::vector2df(1.0f, 1.0f));
    return matrix;
}

void setTailMaterial(video::SMaterial& material, video::ITexture* texture)
{
    material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    material.MaterialTypeParam = 0.5f;
    material.Lighting = false;
    material.BackfaceCulling = false;
    material.setTexture(0, texture);
    material.setTextureMatrix(0, quarterTurn());
}

} // namespace

Note::Note(scene::ISceneNode* parent, const StageLook& look, int fret, bool hammerOn,
           double tailLength, double travelTime)
    : ISceneNode(parent, parent->getSceneManager(), -1,
                 core::vector3df(laneX(fret, look.lefthanded), 0.0f, 0.0f)),
      fret(fret), hammerOn(hammerOn), tailLength(tailLength), travelTime(travelTime), look_(look),
      box_(-1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f)
{
    // The colour and texture must be set before the build calls, which use both. The tail takes
    // its colour from the note sets even for a hammer-on, whose head uses the tap sets.
    fretColor_ = firstSetColor(look.theme->noteSets, fret);
    colorTexture_ = SceneManager->getVideoDriver()->findTexture(kColorTextureNames[fret]);
    buildHead();
    buildTail();
}

void Note::buildHead()
{
    const std::vector<ColorSet>& sets = hammerOn ? look_.theme->tapSets : look_.theme->noteSets;
    const char* const file = hammerOn ? "hopo.dae#" : "note.dae#";
    const auto parts = addMeshParts(this, SceneManager, file, "001_materia", sets, fret,
                                    core::vector3df(0.0f, 0.0f, 0.0f));
    if (!parts.empty()) {
        headParts_ = parts;
        gemParts_ = pairCoarseMeshes(parts, *SceneManager->getMeshCache(), file,
                                     hammerOn ? "hopocoarse.dae#" : "notecoarse.dae#");
        headWidth_ = gemWidth(parts);
        return;
    }
    video::ITexture* white = SceneManager->getVideoDriver()->findTexture("white");
    // No mesh matched, so a flattened sphere serves as the head. Only this outer sphere is
    // remembered, for markMissed to darken.
    scene::IMeshSceneNode* sphere = SceneManager->addSphereSceneNode(3.0f, 16, this);
    sphere->setScale(core::vector3df(1.0f, 0.75f, 1.0f));
    sphere->setMaterialTexture(0, colorTexture_);
    sphere->getMaterial(0).EmissiveColor = video::SColor(150, 100, 100, 100);
    if (hammerOn) {
        scene::IMeshSceneNode* inner = SceneManager->addSphereSceneNode(1.5f, 16, this);
        inner->setMaterialTexture(0, white);
        inner->getMaterial(0).EmissiveColor = video::SColor(150, 200, 200, 200);
    }
    sphere_ = sphere;
}

void Note::buildTail()
{
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    video::ITexture* body = driver->findTexture("tailtex");
    video::ITexture* end = driver->findTexture("tailendtex");
    // Without a loaded tail image the lane's colour texture is used; that may be missing too,
    // which is why the end's texture is tested below.
    setTailMaterial(bodyMaterial_, body ? body : colorTexture_);
    setTailMaterial(endMaterial_, end ? end : colorTexture_);

    float endLength = 0.0f;
    if (video::ITexture* endTexture = endMaterial_.getTexture(0)) {
        const core::dimension2d<u32> size = endTexture->getOriginalSize();
        // Keeps the end image's proportions at the tail's width of 5.8: an image of 64 by 32 gives
        // an end 2.9 long.
        if (size.Width > 0)
            endLength = 2.0f * kTailHalfWidth * size.Height / size.Width;
    }
    const float length = static_cast<float>(tailLength);
    // A tail of 10 with an end of 2.9 has its body up to 7.1. A tail shorter than its end has no
    // body, and the end is squeezed into the whole length.
    bodyEnd_ = std::max(0.0f, length - endLength);
    const float depths[3] = {0.0f, bodyEnd_, length};
    // Three rows of two vertices: the head, the join and the tip. Body and end share the middle
    // row, so the end's texture coordinates run from 1 to 2, which a repeating texture shows like
    // 0 to 1.
    for (int row = 0; row < 3; ++row) {
        for (int side = 0; side < 2; ++side) {
            video::S3DVertex& v = vertices_[row * 2 + side];
            v.Pos = core::vector3df(side ? kTailHalfWidth : -kTailHalfWidth, 0.0f, depths[row]);
            v.Normal = core::vector3df(0.0f, 1.0f, 0.0f);
            v.TCoords = core::vector2df(static_cast<float>(row), static_cast<float>(side));
            box_.addInternalPoint(v.Pos);
        }
    }
    setTailColors(video::SColor(kTailAlpha, darken(fretColor_.getRed()),
                                darken(fretColor_.getGreen()), darken(fretColor_.getBlue())));
}

void Note::setTailColors(video::SColor color)
{
    for (video::S3DVertex& v : vertices_)
        v.Color = color;
}

// Registers the children itself instead of calling the base class, so that parts drawn in batches
// can be left out; registering those too would draw them twice.
void Note::OnRegisterSceneNode()
{
    if (!IsVisible)
        return;
    if (!gemParts_.empty()) {
        const bool coarse =
            projectedWidth(look_.gemView, getAbsolutePosition(), headWidth_) < kCoarseGemPixels;
        // The meshes are swapped only when the head crosses the size limit, not on every frame.
        if (coarse != coarse_) {
            showGemLevel(gemParts_, coarse);
            coarse_ = coarse;
        }
    }
    // The highway's NoteHeads draws the parts it can gather; the scene draws the rest.
    video::IVideoDriver& driver = *SceneManager->getVideoDriver();
    // The search in headParts_ comes first because it proves that the child is a mesh node, which
    // the cast relies on.
    for (scene::ISceneNode* child : Children) {
        const bool gathered =
            std::find(headParts_.begin(), headParts_.end(), child) != headParts_.end() &&
            gathersPart(driver, *static_cast<scene::IMeshSceneNode*>(child));
        if (!gathered)
            child->OnRegisterSceneNode();
    }
}

video::SMaterial& Note::getMaterial(u32)
{
    return bodyMaterial_;
}

// Works on a copy, so each call cuts the full tail afresh and vertices_ keeps its shape. A false
// result means that there is nothing left to draw.
bool Note::drawnTail(video::S3DVertex (&vertices)[6]) const
{
    std::copy(std::begin(vertices_), std::end(vertices_), vertices);
    // Pending tails and greyed ones, even those greyed after a hit, are drawn at full length.
    if (!lit_ || greyed_)
        return true;
    // A tail being played ends at the strike line.
    const float line = kStrikeDepth - getPosition().Z;
    // The line is measured from the head: with the strike line at 20 and the note at 8 it is 12,
    // so a tail of 10 has passed completely.
    if (static_cast<float>(tailLength) <= line)
        return false;
    // Rows behind the line are pulled up to it. For a tail of 30 with its body ending at 27.1, a
    // line at 12 moves only the first row; at 28 both rows move, leaving no body and an end 2
    // long. The tip needs no check because it lies beyond the line. A note hit early has a line at
    // or below 0 and stays whole.
    for (int row = 0; row < 2; ++row) {
        if (line <= vertices[row * 2].Pos.Z)
            break;
        for (int side = 0; side < 2; ++side) {
            vertices[row * 2 + side].Pos.Z = line;
            vertices[row * 2 + side].Color = fretColor_;
        }
    }
    return true;
}

void Note::markHit()
{
    lit_ = true;
    // Removing the children may destroy them, so every pointer to a head part is cleared before
    // registration can use it again.
    removeAll();
    sphere_ = nullptr;
    headParts_.clear();
    gemParts_.clear();
    coarse_ = false;
    video::IVideoDriver* driver = SceneManager->getVideoDriver();
    colorTexture_ = driver->findTexture(kLightTextureNames[fret]);
    setTailColors(video::SColor(kTailAlpha, brighten(fretColor_.getRed()),
                                brighten(fretColor_.getGreen()), brighten(fretColor_.getBlue())));
    // Must follow setTailColors, which overwrites all six vertices; the tip alone gets this pale
    // colour.
    vertices_[4].Color = vertices_[5].Color = video::SColor(230, 150, 150, 150);
    // If the lit image isn't loaded, the tail keeps its present texture.
    auto lightUp = [&](video::SMaterial& material, const char* name) {
        if (video::ITexture* texture = driver->findTexture(name))
            setTailMaterial(material, texture);
        else
            material.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    };
    lightUp(bodyMaterial_, "btailtex");
    lightUp(endMaterial_, "btailendtex");
}

// Halves the original colour, not the current one, so the result is the same whether or not the
// note was hit: 200 becomes 100.
void Note::markMissed()
{
    setTailColors(video::SColor(kTailAlpha, fretColor_.getRed() / 2, fretColor_.getGreen() / 2,
                                fretColor_.getBlue() / 2));
    // Stops drawnTail from cutting the tail at the strike line, even if the note was lit before.
    greyed_ = true;
    bodyMaterial_.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    endMaterial_.MaterialType = video::EMT_TRANSPARENT_ALPHA_CHANNEL;
    // A hit has already removed the sphere. Mesh heads keep their colours here.
    if (sphere_)
        sphere_->getMaterial(0).EmissiveColor = video::SColor(240, 0, 0, 0);
}

video::SColor Note::sphereEmissive() const
{
    // Transparent black stands for a note without a sphere, as after a hit.
    return sphere_ ? sphere_->getMaterial(0).EmissiveColor : video::SColor(0);
}

} // namespace fbz
