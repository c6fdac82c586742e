#pragma once

#include <irrlicht.h>

namespace fbz
{

// The textured fretboard: one quad far longer than the visible highway, its texture repeated
// along it and scrolled by a looping animator (see setTravelTime). Without data/neck.png it
// has no geometry.
class Neck : public irr::scene::ISceneNode
{
  public:
    Neck(irr::scene::ISceneNode* parent, irr::scene::ISceneManager* sceneManager);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }

    bool hasTexture() const { return material_.getTexture(0) != nullptr; }
    // Length along the highway of one texture image, in highway units (0 without texture).
    float tile() const { return tile_; }
    // Half the quad's length.
    float halfLength() const { return halfLength_; }

  private:
    irr::video::SMaterial material_;
    irr::video::S3DVertex vertices_[4];
    float tile_ = 0.0f;
    float halfLength_ = 0.0f;
    irr::core::aabbox3d<irr::f32> box_;
};

} // namespace fbz
