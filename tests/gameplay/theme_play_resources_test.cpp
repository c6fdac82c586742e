/*
 * Covers what the play screen gathers before a song: fail sounds, theme, font, background and the
 * stages of the players. The tests run in an almost empty data folder, so much of what they check
 * is how the screen does without a file. Background scaling is tested in two steps, first the
 * enlarged image that covers the screen, then the offset that centres it. Sounds, screens and
 * images are handed to the test, which has to release them, while stages belong to the scene and
 * go through removeStages.
 */
#include "theme_fixture.h"

#include "gameplay/play_background.h"
#include "gameplay/play_setup.h"
#include "gameplay/stage.h"
#include "persistence/game_settings.h"
#include "persistence/theme.h"
#include "platform/sound/sound_stream.h"
#include "tests/support/ogg_fixture.h"

namespace fbz
{
namespace
{

using irr::video::SColor;

// Loading counts up from 1 and ends at the first gap. Files 2 and 3 without 1 give nothing, and 1,
// 2, 3, 5, 6 give three sounds, because 5 and 6 lie beyond the missing 4.
TEST_F(DataDirTest, FailSoundsStopAtTheFirstMissingNumber)
{
    sound::System system;
    ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate), sound::kResultOk);
    struct Case {
        std::vector<int> present;
        std::size_t loaded;
    } cases[] = {{{}, 0}, {{2, 3}, 0}, {{1, 2, 3, 5, 6}, 3}, {{1, 2, 3, 4, 5, 6}, 6}};
    for (const Case& c : cases) {
        // Files from the previous case would otherwise fill the gaps this case depends on.
        std::system("rm -f data/fiba*.ogg");
        for (int i : c.present)
            ASSERT_TRUE(test::writeOgg("data/fiba" + std::to_string(i) + ".ogg", {0.2}));
        std::vector<SoundStream*> sounds = loadFailSounds(system);
        EXPECT_EQ(sounds.size(), c.loaded) << c.present.size() << " files";
        // The caller owns the streams. They are deleted inside the loop, while the sound system
        // declared before it is still alive.
        for (SoundStream* sound : sounds)
            delete sound;
    }
}

TEST_F(DataDirTest, ThePlayScreenFallsBackToDefaultsAndTheBuiltInFont)
{
    GameSettings settings;
    setDefaults(settings);
    settings.errorVolume = 0.25f;
    testing::internal::CaptureStdout();
    // The screen is created without a sound system, hence the empty list of fail sounds. The
    // expected width of 640 is the default window size of the device, which the fixture creates
    // without giving one.
    PlayScreen* screen = createPlayScreen(device, nullptr, settings);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "font not found\n");
    EXPECT_EQ(screen->font, device->getGUIEnvironment()->getBuiltInFont());
    ASSERT_NE(screen->theme, nullptr);
    EXPECT_EQ(screen->theme->bgColor, SColor(0x96000000)) << "no theme.xml: the defaults";
    EXPECT_EQ(screen->theme->noteSets.size(), 2u);
    EXPECT_TRUE(screen->backgroundImages.empty()) << "no bg.png: no background";
    EXPECT_TRUE(screen->failSounds.empty());
    EXPECT_EQ(screen->errorVolume, 0.25f);
    EXPECT_EQ(screen->screenWidth, 640);
    playFailSound(*screen); // nothing to play, nothing happens
    // The theme is a separate allocation reached through the screen, so it has to be deleted
    // first.
    delete screen->theme;
    delete screen;
}

// The file gives two of the three misc colours and no sets. The warning must gather the lone
// attribute and the three missing kinds of set into a single line, while the given background
// colour stays as it was read.
TEST_F(DataDirTest, AnIncompleteThemeIsCompletedWithOneLineInTheLog)
{
    writeFile("data/theme.xml", R"(<misc_colors bg_color="ff000000" font_color="ffffffff"/>)");
    Theme theme;
    testing::internal::CaptureStderr();
    loadPlayTheme(theme, device->getFileSystem());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "data/theme.xml lacks misc_colors.grid_color, note_color_0, tap_color_0, "
              "key_color_0; using the default colours for them\n");
    EXPECT_EQ(theme.bgColor, SColor(0xff000000));
    EXPECT_EQ(theme.gridColor, SColor(0xf0b43232));
    EXPECT_EQ(theme.keySets.size(), 2u);
}

// The larger of the two ratios decides the scale. For 1024 by 512 on 640 by 480 they are 0.625 and
// 0.9375, so the image becomes 960 by 480 and the offset is (640 - 960) / 2 = -160. A tall picture
// overflows downwards instead: 512 by 1024 becomes 640 by 1280, with a vertical offset of (480 -
// 1280) / 2 = -400.
TEST_F(DataDirTest, TheBackgroundCoversTheScreenCentredAndCropped)
{
    struct Case {
        irr::u32 width, height;
        irr::s32 screenWidth, screenHeight;
        irr::u32 scaledWidth, scaledHeight;
        irr::s32 x, y;
    } cases[] = {
        {1024, 512, 640, 480, 960, 480, -160, 0},
        {512, 1024, 640, 480, 640, 1280, 0, -400},
        {800, 600, 640, 480, 640, 480, 0, 0},
        {3, 2, 640, 480, 720, 480, -40, 0},
    };
    for (const Case& c : cases) {
        irr::video::IImage* image = driver->createImage(
            irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(c.width, c.height));
        image->fill(SColor(0xff204060));
        irr::video::IImage* scaled = scaleToCover(driver, image, c.screenWidth, c.screenHeight);
        ASSERT_NE(scaled, nullptr);
        EXPECT_EQ(scaled->getDimension(),
                  (irr::core::dimension2d<irr::u32>(c.scaledWidth, c.scaledHeight)));
        EXPECT_EQ(centredCrop(scaled->getDimension(), c.screenWidth, c.screenHeight),
                  (irr::core::position2d<irr::s32>(c.x, c.y)));
        // The last pixel is the one a resampler misses when it reads past the source's edge or
        // stops short, so a plain colour must reach that corner.
        EXPECT_EQ(scaled->getPixel(c.scaledWidth - 1, c.scaledHeight - 1), SColor(0xff204060));
        scaled->drop();
        image->drop();
    }
}

// Both ratios are 4, and a target pixel x reads the source at x / 4. Pixel 2 lies at 0.5, giving
// half of 0xc8, which is 0x64. Pixel 7 would lie at 1.75, beyond the last source pixel, and is
// held to that pixel's colour.
TEST_F(DataDirTest, ResamplingBlendsNeighbouringPixels)
{
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(2, 1));
    image->setPixel(0, 0, SColor(0xff000000));
    image->setPixel(1, 0, SColor(0xffc8c8c8));
    irr::video::IImage* scaled = scaleToCover(driver, image, 8, 4);
    ASSERT_EQ(scaled->getDimension(), (irr::core::dimension2d<irr::u32>(8, 4)));
    EXPECT_EQ(scaled->getPixel(0, 0), SColor(0xff000000));
    EXPECT_EQ(scaled->getPixel(2, 0), SColor(0xff646464)) << "half way between the two";
    EXPECT_EQ(scaled->getPixel(7, 3), SColor(0xffc8c8c8));
    scaled->drop();
    image->drop();
}

TEST_F(DataDirTest, APictureOfTheScreensSizeIsKeptPixelForPixelFromAnyFormat)
{
    const struct {
        const char* name;
        irr::video::ECOLOR_FORMAT format;
    } cases[] = {{"32-bit", irr::video::ECF_A8R8G8B8}, {"24-bit", irr::video::ECF_R8G8B8}};
    for (const auto& c : cases) {
        irr::video::IImage* image =
            driver->createImage(c.format, irr::core::dimension2d<irr::u32>(4, 3));
        for (irr::u32 y = 0; y < 3; ++y) {
            // Red follows the column and green the row, so the twelve pixels all differ and a
            // shifted or transposed copy would show.
            for (irr::u32 x = 0; x < 4; ++x)
                image->setPixel(x, y, SColor(0xff, 40 * x, 60 * y, 7 * (x + y)));
        }
        irr::video::IImage* scaled = scaleToCover(driver, image, 4, 3);
        ASSERT_NE(scaled, nullptr) << c.name;
        EXPECT_EQ(scaled->getColorFormat(), irr::video::ECF_A8R8G8B8) << c.name;
        for (irr::u32 y = 0; y < 3; ++y) {
            for (irr::u32 x = 0; x < 4; ++x)
                EXPECT_EQ(scaled->getPixel(x, y), image->getPixel(x, y)) << c.name;
        }
        irr::video::IImage* larger = scaleToCover(driver, image, 8, 6);
        // At twice the size pixel 1 lies half way between the first two source pixels, whose
        // colours are (0, 0, 0) and (40, 0, 7). The mean blue of 3.5 is rounded up to 4.
        EXPECT_EQ(larger->getPixel(1, 0), SColor(0xff, 20, 0, 4)) << c.name << ": blended";
        larger->drop();
        scaled->drop();
        image->drop();
    }
}

// A different picture is on disk as bg.png, so getting the same texture pointer back proves that
// the name already known to the driver wins over the file.
TEST_F(DataDirTest, AnExistingGameBackgroundIsUsedAsItIs)
{
    writeImage("data/bg.png", 64, 64, 0xff00ff00);
    irr::video::IImage* image =
        driver->createImage(irr::video::ECF_A8R8G8B8, irr::core::dimension2d<irr::u32>(4, 4));
    irr::video::ITexture* existing = driver->addTexture("game_background", image);
    image->drop();
    BackgroundImage background{};
    ASSERT_TRUE(loadPlayBackground(driver, 640, 480, background));
    EXPECT_EQ(background.texture, existing);
}

// The local id is 3, so that entry becomes no other stage, and neither does id 0. The second entry
// with id 7 must not replace the first, which the instrument 1 shows. The other stages are placed
// by rising id, not by list order: 5 at X 1000 and 7 at X 2000.
TEST_F(DataDirTest, StagesAreBuiltForTheOtherPlayersInIdOrder)
{
    GameSettings settings;
    setDefaults(settings);
    settings.showPlayer2 = 1;
    Theme theme;
    setThemeDefaults(theme);
    PlayScreen resources;
    resources.driver = driver;
    resources.sceneManager = device->getSceneManager();
    resources.theme = &theme;
    resources.screenWidth = 800;
    resources.screenHeight = 600;
    buildStages(resources, settings, 3,
                {{7, "Gus", 1}, {0, "nobody", 0}, {3, "me", 0}, {5, "Bea", 0}, {7, "again", 0}});
    ASSERT_NE(resources.localStage, nullptr);
    EXPECT_EQ(resources.localStage->getID(), kLocalStageId);
    ASSERT_EQ(resources.otherStages.size(), 2u);
    Stage* bea = resources.otherStages.at(5);
    Stage* gus = resources.otherStages.at(7);
    EXPECT_EQ(bea->playerName, L"Bea");
    EXPECT_EQ(gus->instrument, 1);
    EXPECT_FLOAT_EQ(bea->getPosition().X, 1000.0f);
    EXPECT_FLOAT_EQ(gus->getPosition().X, 2000.0f);
    EXPECT_EQ(resources.localStage->viewRect, irr::core::rect<irr::s32>(0, 300, 400, 600));
    EXPECT_EQ(gus->viewRect, irr::core::rect<irr::s32>(400, 0, 800, 300));
    // The stage pointers taken above must not be used after this call. It has to empty both the
    // screen's own references and the scene, so the root node ends up without children.
    removeStages(resources);
    EXPECT_EQ(resources.localStage, nullptr);
    EXPECT_TRUE(resources.otherStages.empty());
    EXPECT_TRUE(device->getSceneManager()->getRootSceneNode()->getChildren().empty());
}

} // namespace
} // namespace fbz
