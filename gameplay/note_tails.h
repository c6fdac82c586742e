#pragma once

#include "gameplay/mesh_batches.h"
#include "gameplay/note.h"

#include <irrlicht.h>

namespace fbz
{

// Draws the tails of every note on a highway: all tails that share a material go to the driver
// as one triangle list rather than two draws for every note. Tails of one lane never overlap
// and lanes lie side by side, so the order of the draws does not change the picture.
class NoteTails : public irr::scene::ISceneNode
{
  public:
    // The tails of `notes`, which are children of `parent` as this node is.
    NoteTails(irr::scene::ISceneNode* parent, const NoteLists& notes);

    // The tails drawn with one material, in world space: a triangle list.
    // The materials are the notes' own, which live as long as the highway.
    using Batch = MeshBatch<const irr::video::SMaterial*>;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }

    // Gathers the tails of the notes now on the highway into batches, one per material in the
    // order first met; returns how many. The batches stay valid until the next call.
    std::size_t collect();
    const Batch& batch(std::size_t index) const { return batches_[index]; }

  private:
    const NoteLists& notes_;
    MeshBatches<const irr::video::SMaterial*> batches_;
    irr::core::aabbox3d<irr::f32> box_;
};

} // namespace fbz
