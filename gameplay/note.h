#pragma once

#include "charts/frets.h"
#include "gameplay/gem_parts.h"
#include "gameplay/stage_look.h"

#include <irrlicht.h>

#include <array>
#include <vector>

namespace fbz
{

// One note on a highway: a head (mesh parts or a sphere) and a tail of two quads, the body
// and the end, lying along the highway behind the head. Moves by its own fly-straight
// animator; its position's z is its depth on the highway (highway units). The highway's
// NoteTails draws the tails of all its notes together and its NoteHeads their mesh heads.
// It shows what the judgement decided on the highway's record; it decides nothing itself.
class Note : public irr::scene::ISceneNode
{
  public:
    // Builds head and tail at (lane x, 0, 0) of its highway, `parent`, which looks as `look`
    // says for as long as the note lives; release (in stage.cpp) starts it moving.
    Note(irr::scene::ISceneNode* parent, const StageLook& look, int fret, bool hammerOn,
         double tailLength, double travelTime);

    // Chooses the head's level of detail for the view being drawn: coarse while the gem is
    // narrower than kCoarseGemPixels in it.
    void OnRegisterSceneNode() override;
    void render() override {}
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32 i) override;

    // The note is struck: the head goes, the tail lights up.
    void markHit();
    // The note passed unhit: the tail greys.
    void markMissed();

    int fret;
    bool hammerOn;
    double tailLength;      // highway units
    double travelTime;      // seconds from release to the strike line, as released
    double startTime = 0.0; // the note's time in the song, seconds
    double startTick = 0.0; // the note's chart tick, when the play loop released it

    irr::video::SColor fretColor() const { return fretColor_; }
    irr::video::ITexture* colorTexture() const { return colorTexture_; }
    irr::video::ITexture* tailTexture() const { return bodyMaterial_.getTexture(0); }
    irr::video::ITexture* tailEndTexture() const { return endMaterial_.getTexture(0); }
    const irr::video::SMaterial& tailBodyMaterial() const { return bodyMaterial_; }
    const irr::video::SMaterial& tailEndMaterial() const { return endMaterial_; }
    // The six tail vertices: head edge, body/end joint, far edge (two each, across).
    const irr::video::S3DVertex* tailVertices() const { return vertices_; }
    // The tail as it is drawn now: a hit note's tail is cut at the strike line, its near edge
    // there in the fret colour. False when nothing of it is left to draw.
    bool drawnTail(irr::video::S3DVertex (&vertices)[6]) const;
    bool hasSphereHead() const { return sphere_ != nullptr; }
    // The mesh parts of the head; empty for a sphere head and once the note is struck.
    const std::vector<irr::scene::IMeshSceneNode*>& headParts() const { return headParts_; }
    // True when the head's mesh parts show their coarse meshes.
    bool drawnCoarse() const { return coarse_; }
    irr::video::SColor sphereEmissive() const;

  private:
    void buildHead();
    void buildTail();
    void setTailColors(irr::video::SColor color);

    irr::video::SColor fretColor_;
    irr::video::ITexture* colorTexture_ = nullptr;
    const StageLook& look_;
    irr::scene::ISceneNode* sphere_ = nullptr;
    std::vector<irr::scene::IMeshSceneNode*> headParts_;
    std::vector<GemPart> gemParts_; // empty: the head has no coarse level
    irr::f32 headWidth_ = 0.0f;     // highway units
    bool coarse_ = false;
    irr::video::SMaterial bodyMaterial_;
    irr::video::SMaterial endMaterial_;
    irr::video::S3DVertex vertices_[6];
    float bodyEnd_ = 0.0f;
    irr::core::aabbox3d<irr::f32> box_;
    bool lit_ = false;    // marked hit
    bool greyed_ = false; // marked missed
};

// Per fret, a highway's note nodes in release order.
using NoteLists = std::array<std::vector<Note*>, kFretCount>;

} // namespace fbz
