#pragma once

#include "gameplay/action_input.h"
#include "gameplay/note.h"
#include "gameplay/stage.h"
#include "gameplay/theme.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

namespace fbz
{

// A local highway on the engine's null driver, with notes placed at chosen depths. The
// scene is never drawn, so notes stay where they are put.
class JudgementTest : public ::testing::Test
{
  protected:
    JudgementTest()
    {
        device = irr::createDevice(irr::video::EDT_NULL);
        setThemeDefaults(theme);
        freshStage();
    }
    ~JudgementTest() override { device->drop(); }

    // Replaces the stage by a new empty one, with fresh input flags (for tables of cases).
    void freshStage()
    {
        if (stage)
            stage->remove();
        irr::scene::ISceneManager* scene = device->getSceneManager();
        stage = new Stage(scene->getRootSceneNode(), scene, kLocalStageId, "Ana", nullptr, &theme,
                          0, false);
        stage->drop();
        input = ActionInput();
    }

    // A note of chord `chord` on `fret` whose head is at `depth` (highway units).
    Note* place(int fret, double depth, int chord, bool hammerOn = false, double tailLength = 5.0)
    {
        Note* note = releaseNote(*stage, fret, hammerOn, chord, tailLength, 1.75, 0.0);
        irr::core::vector3df position = note->getPosition();
        position.Z = static_cast<float>(depth);
        note->setPosition(position);
        return note;
    }

    void hold(std::initializer_list<int> frets)
    {
        for (int fret : frets)
            input.held[fret] = 1;
    }

    irr::IrrlichtDevice* device;
    Theme theme;
    Stage* stage = nullptr;
    ActionInput input;
};

} // namespace fbz
