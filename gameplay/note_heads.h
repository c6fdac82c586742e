#pragma once

#include "gameplay/mesh_batches.h"
#include "gameplay/note.h"

#include <irrlicht.h>

namespace fbz
{

// Draws the mesh heads of every note on a highway: all head parts that share a material go to
// the driver as one triangle list in world space rather than one draw for every part of every
// gem. Only opaque parts are gathered, so the depth test decides what is in front whatever
// the order; parts of other vertex types or with see-through materials are drawn by the
// scene as before.
class NoteHeads : public irr::scene::ISceneNode
{
  public:
    // The heads of `notes`, which are children of `parent` as this node is.
    NoteHeads(irr::scene::ISceneNode* parent, const NoteLists& notes);

    // The head parts drawn with one material, in world space: a triangle list.
    using Batch = MeshBatch<irr::video::SMaterial>;

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }

    // Gathers the heads of the notes now on the highway into batches, one per material in the
    // order first met; returns how many. The batches stay valid until the next call.
    std::size_t collect();
    const Batch& batch(std::size_t index) const { return batches_[index]; }

  private:
    void gather(irr::scene::IMeshSceneNode& part);

    const NoteLists& notes_;
    MeshBatches<irr::video::SMaterial> batches_;
    irr::core::aabbox3d<irr::f32> box_;
};

} // namespace fbz
