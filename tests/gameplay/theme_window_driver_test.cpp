// Texture sizes under a real (software) driver: the null driver's textures have no size.
// Needs an X display; ./test provides one.

#include "theme_fixture.h"

#include "gameplay/neck.h"
#include "gameplay/note.h"
#include "gameplay/play_assets.h"
#include "gameplay/stage.h"
#include "persistence/theme.h"

#include <cstdlib>

namespace fbz
{
namespace
{

using irr::video::SColor;

// Each test writes its images first and then opens the window, because textures get their sizes
// from files read through the driver. gtest runs TearDown even when SetUp skipped the test, so
// both ends must cope with a window that was never made.
class WindowDriverTest : public DataDirTest
{
  protected:
    void SetUp() override
    {
        DataDirTest::SetUp();
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
    }

    // The software renderer, made after the test has written its data files.
    irr::IrrlichtDevice* openWindow()
    {
        window = irr::createDevice(irr::video::EDT_BURNINGSVIDEO,
                                   irr::core::dimension2d<irr::u32>(64, 64));
        // createDevice returns null when the driver cannot start; the test's ASSERT_NE on the
        // result then ends the test.
        if (window)
            window->getLogger()->setLogLevel(irr::ELL_NONE);
        return window;
    }

    void TearDown() override
    {
        // Drops the reference that createDevice handed over, before the base class tears down its
        // own part.
        if (window)
            window->drop();
        DataDirTest::TearDown();
    }

    irr::IrrlichtDevice* window = nullptr;
};

TEST_F(WindowDriverTest, WithoutBoldTailsTheBoldTailEndShowsTheTailImage)
{
    // Opaque red in ARGB order: the checks below expect 255 for red and 0 for green in the first
    // pixel.
    writeImage("data/tail.png", 8, 16, 0xffff0000);
    ASSERT_NE(openWindow(), nullptr);
    irr::video::IVideoDriver* video = window->getVideoDriver();
    testing::internal::CaptureStdout();
    createTailTextures(video);
    testing::internal::GetCapturedStdout();
    irr::video::ITexture* texture = video->findTexture("btailendtex");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getOriginalSize(), (irr::core::dimension2d<irr::u32>(8, 16)));
    const auto* pixel = static_cast<const irr::u32*>(texture->lock(irr::video::ETLM_READ_ONLY));
    ASSERT_NE(pixel, nullptr);
    EXPECT_EQ(SColor(*pixel).getRed(), 255u);
    EXPECT_EQ(SColor(*pixel).getGreen(), 0u);
    texture->unlock();
}

TEST_F(WindowDriverTest, SizesOfBoardTailEndAndGlowFramesComeFromTheirImages)
{
    writeImage("data/neck.png", 64, 128, 0xff402010);
    writeImage("data/tailend.png", 8, 16, 0xffffffff);
    // 960 / 64 gives 15 square frames, so the chip numbered 14, counting from 0, is the last one.
    writeImage("data/hitglowanimation.png", 960, 64, 0xffff8000);
    ASSERT_NE(openWindow(), nullptr);
    irr::video::IVideoDriver* video = window->getVideoDriver();
    testing::internal::CaptureStdout();
    preparePlayScreen(window);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(video->findTexture("hitglowchip14"), nullptr);
    EXPECT_EQ(video->findTexture("hitglowchip14")->getOriginalSize(),
              (irr::core::dimension2d<irr::u32>(64, 64)));

    Theme theme;
    setThemeDefaults(theme);
    irr::scene::ISceneManager* scene = window->getSceneManager();
    auto* stage = new Stage(scene->getRootSceneNode(), scene, kLocalStageId, "Ann", nullptr, &theme,
                            0, false);
    // The parent scene node took its own reference in the constructor, so the stage lives on in
    // the scene after this drop.
    stage->drop();
    ASSERT_TRUE(stage->neck->hasTexture());
    EXPECT_EQ(stage->grid, nullptr) << "a textured board needs no lane lines";
    // The board image is 64 x 128, twice as long as wide: 80 x 128 / 64 = 160.
    EXPECT_FLOAT_EQ(stage->neck->tile(), 160.0f) << "80 units wide, so 160 long";
    // 700 / 160 is 4.375, rounded up to 5 tiles: 5 x 160 = 800.
    EXPECT_FLOAT_EQ(stage->neck->halfLength(), 800.0f) << "whole tiles, at least 700";

    // The tail end is 5.8 x 16 / 8 = 11.6 long; a shorter tail is all (compressed) end.
    struct Case {
        double tailLength;
        // Expected Z where the tail's body meets its end piece: 40 - 11.6 = 28.4, and 0 as soon as
        // the end piece takes up the whole tail.
        float bodyEnd;
    } cases[] = {{40.0, 28.4f}, {11.6, 0.0f}, {3.0, 0.0f}, {0.0, 0.0f}};
    for (const Case& c : cases) {
        Note* note = releaseNote(*stage, 2, false, 0, c.tailLength, 2.0, 0.0);
        EXPECT_NEAR(note->tailVertices()[2].Pos.Z, c.bodyEnd, 1e-4) << c.tailLength;
        // The far edge stays at the full tail length in every case, so a short tail squeezes the
        // end image instead of overshooting.
        EXPECT_FLOAT_EQ(note->tailVertices()[4].Pos.Z, static_cast<float>(c.tailLength));
    }
}

} // namespace
} // namespace fbz
