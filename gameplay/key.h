#pragma once

#include "gameplay/stage_look.h"

#include <irrlicht.h>

#include <vector>

namespace fbz
{

// One fret button at the strike line, with the hit glow that burns above it while its fret
// plays a note.
class Key : public irr::scene::ISceneNode
{
  public:
    // At the strike line of its highway, `parent`, which looks as `look` says.
    Key(irr::scene::ISceneNode* parent, const StageLook& look, int fret);

    void OnRegisterSceneNode() override;
    void render() override;
    const irr::core::aabbox3d<irr::f32>& getBoundingBox() const override { return box_; }
    irr::u32 getMaterialCount() const override { return 1; }
    irr::video::SMaterial& getMaterial(irr::u32) override { return material_; }

    // The button held down: it rises 1.5 units and brightens; released restores it.
    void setPressed(bool pressed);
    bool pressed() const { return pressed_; }

    // The hit glow ("start" shows it when hidden, "stop" hides it when shown); nothing
    // happens without glow frames.
    void startGlow();
    void stopGlow();
    bool glowing() const { return glow_ && glow_->isVisible(); }
    irr::scene::IBillboardSceneNode* glow() const { return glow_; }

    float x; // lane x in the highway's frame
    irr::video::SColor color() const { return vertices_[0].Color; }
    const std::vector<irr::scene::IMeshSceneNode*>& buttonParts() const { return parts_; }

  private:
    void buildGlow();

    irr::video::SMaterial material_;
    irr::video::SColor baseColor_;
    irr::video::S3DVertex vertices_[4];
    std::vector<irr::scene::IMeshSceneNode*> parts_;
    std::vector<irr::video::SColor> partColors_;
    irr::scene::IBillboardSceneNode* glow_ = nullptr;
    bool pressed_ = false;
    irr::core::aabbox3d<irr::f32> box_;
};

} // namespace fbz
