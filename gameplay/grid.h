#pragma once

#include "charts/frets.h"

#include <irrlicht.h>

namespace fbz
{

// Lane lines and the strike line, drawn when there is no fretboard texture.
class Grid : public irr::scene::ISceneNode
{
  public:
    Grid(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager,
         irr::video::SColor color);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }

  private:
    static constexpr int kStrikeLineQuad = kFretCount; // after one quad per lane
    static constexpr int kQuadCount = kStrikeLineQuad + 1;
    irr::video::SMaterial material_;
    irr::video::S3DVertex vertices_[kQuadCount * 4];
    irr::u16 indices_[kQuadCount * 6];
    irr::core::aabbox3d<irr::f32> box_;
};

} // namespace fbz
