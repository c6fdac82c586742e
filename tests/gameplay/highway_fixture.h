#pragma once

#include "gameplay/play_assets.h"
#include "gameplay/stage.h"
#include "persistence/theme.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

namespace fbz
{

// A null-driver device with the play textures and a stopped clock, so animators move only
// when a test says so.
class HighwayTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL, windowSize);
        ASSERT_NE(device, nullptr);
        device->getLogger()->setLogLevel(irr::ELL_NONE);
        driver = device->getVideoDriver();
        scene = device->getSceneManager();
        timer = device->getTimer();
        timer->stop();
        timer->setTime(1000);
        setThemeDefaults(theme);
        createPlayTextures(driver);
        testing::internal::CaptureStdout();
        createTailTextures(driver);
        testing::internal::GetCapturedStdout();
    }

    void TearDown() override { device->drop(); }

    Stage* makeStage(bool lefthanded = false, irr::s32 id = kLocalStageId)
    {
        Stage* stage =
            new Stage(scene->getRootSceneNode(), scene, id, "Ann", nullptr, &theme, 0, lefthanded);
        stage->drop();
        return stage;
    }

    // Runs the animators of the whole scene at engine time ms.
    void animateAt(irr::u32 ms)
    {
        timer->setTime(ms);
        scene->getRootSceneNode()->OnAnimate(ms);
    }

    void addCubeToCache(const char* name,
                        const irr::core::vector3df& size = irr::core::vector3df(5, 5, 5))
    {
        irr::scene::IMesh* cube = scene->getGeometryCreator()->createCubeMesh(size);
        irr::scene::SAnimatedMesh* animated = new irr::scene::SAnimatedMesh(cube);
        cube->drop();
        scene->getMeshCache()->addMesh(name, animated);
        animated->drop();
    }

    // The null driver draws every view into the whole window, whatever the viewport.
    irr::core::dimension2d<irr::u32> windowSize{640, 480};
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;
    irr::scene::ISceneManager* scene = nullptr;
    irr::ITimer* timer = nullptr;
    Theme theme;
};

} // namespace fbz
