// The calibration screen of the Settings page, on the null driver with the sound system on
// OpenAL Soft's null device and the game's own click track: strums timed against the clicks as
// they are heard propose the audio delay, the flash leads the clicks by the video delay, Apply
// stores both and Cancel keeps the old ones.
#include "menu_fixture.h"

#include "menus/calibration.h"
#include "menus/gui_calibration_screen.h"
#include "menus/menu_ids.h"
#include "platform/joystick/joystick_events.h"
#include "platform/sound/sound_system.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>

namespace fbz::test
{
namespace
{

using Step = GUICalibrationScreen::Step;

constexpr std::int32_t kOldAudioDelay = 12;
constexpr std::int32_t kOldVideoDelay = -20;
// How late the scripted strums come after each click, ms.
constexpr double kStrumLateMs = 40.0;
// The strums are sent when the screen's clock has passed their time, a frame apart at worst.
constexpr double kStrumSlackMs = 8.0;

std::wstring textOf(irr::gui::IGUIElement* element)
{
    return element != nullptr && element->getText() != nullptr ? element->getText() : L"";
}

class CalibrationScreenTest : public MainMenuTest
{
  protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        const char* source = std::getenv("FBZ_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        // The menu loads the click track from the game folder's data/, as the game does.
        ASSERT_EQ(symlink((std::string(source) + "/data").c_str(), "data"), 0);
        ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
                  sound::kResultOk);
        soundSystem = &system;
        settings.audioDelayMs = kOldAudioDelay;
        settings.videoDelayMs = kOldVideoDelay;
        build(800, 600);
        menu->loadSettingsIntoMenu();
        screen = menu->calibrationScreen();
    }

    void TearDown() override
    {
        MainMenuTest::TearDown();
        system.close();
    }

    void openFromSettings()
    {
        menu->settingsWindow()->setVisible(true);
        input->click(findById(menu->settingsWindow(), menu_id::kCalibrate));
    }

    // Frames as the menu runs them while it times strums: input and sound every millisecond.
    void frame()
    {
        system.update();
        MainMenuTest::frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void strum()
    {
        input->key(irr::KEY_RETURN, true);
        input->key(irr::KEY_RETURN, false);
    }

    // The measurement is over, every measured click answered by a strum kStrumLateMs after
    // it, and their lateness proposed.
    void expectEveryClickAnsweredLate()
    {
        ASSERT_EQ(screen->step(), Step::Measured);
        const AudioCalibration& measured = screen->measurement();
        EXPECT_EQ(measured.timing.hits, kMeasuredClicks);
        ASSERT_TRUE(measured.proposedDelayMs.has_value());
        EXPECT_GE(*measured.proposedDelayMs, kStrumLateMs);
        EXPECT_LE(*measured.proposedDelayMs, kStrumLateMs + kStrumSlackMs);
    }

    sound::System system;
    GUICalibrationScreen* screen = nullptr;
};

TEST_F(CalibrationScreenTest, CalibrateOpensTheAudioStepFromTheDelaysTheSettingsPageShows)
{
    openFromSettings();
    ASSERT_TRUE(screen->isVisible());
    EXPECT_EQ(screen->step(), Step::Ready);
    EXPECT_EQ(textOf(screen->titleText()), L"Audio delay");
    EXPECT_EQ(textOf(screen->proposalText()), L"Audio delay now: +12 ms");
    EXPECT_TRUE(screen->startButton()->isEnabled());
    EXPECT_FALSE(screen->applyButton()->isEnabled());
    EXPECT_EQ(screen->pace(), CalibrationPace::Timing);
    EXPECT_EQ(menu->calibrationPace(), CalibrationPace::Timing);
}

// Sixteen strums 40 ms after their clicks, one click strummed twice and one far off: the
// proposal is their lateness; the video step starts from the old video delay; Apply stores
// both and saves them.
TEST_F(CalibrationScreenTest, StrumsLateOnTheClicksProposeTheirLatenessAndApplyStoresIt)
{
    openFromSettings();
    input->click(screen->startButton());
    ASSERT_EQ(screen->step(), Step::Measuring);
    int next = 0; // the next click to strum after
    bool doubled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (screen->step() == Step::Measuring && std::chrono::steady_clock::now() < deadline) {
        frame();
        const double clock = screen->trackClockMs();
        if (next < kClickTrackClicks && clock >= clickTimeMs(next) + kStrumLateMs) {
            strum();
            ++next;
        }
        // A second strum 120 ms after click 6, and a wild one between two clicks.
        if (!doubled && clock >= clickTimeMs(6) + 120.0) {
            strum();
            doubled = true;
        }
        if (next == 10 && clock >= clickTimeMs(9) + 250.0 && clock < clickTimeMs(9) + 260.0)
            strum();
    }
    ASSERT_NO_FATAL_FAILURE(expectEveryClickAnsweredLate());
    const AudioCalibration& measured = screen->measurement();
    const std::wstring proposal =
        L"Proposed audio delay: +" + std::to_wstring(*measured.proposedDelayMs) + L" ms";
    EXPECT_EQ(textOf(screen->proposalText()), proposal);
    EXPECT_NE(textOf(screen->instructionsText()).find(L"ms after the clicks"), std::wstring::npos)
        << std::string(textOf(screen->instructionsText()).begin(),
                       textOf(screen->instructionsText()).end());
    EXPECT_EQ(textOf(screen->startButton()), L"Again");
    EXPECT_FALSE(screen->clicking()) << "the clicks stop with the measurement";

    input->click(screen->nextButton());
    ASSERT_EQ(screen->step(), Step::Video);
    EXPECT_TRUE(screen->clicking());
    EXPECT_EQ(menu->calibrationPace(), CalibrationPace::Flash);
    EXPECT_EQ(textOf(screen->videoValueText()), L"Video delay: -20 ms");
    input->keyStroke(irr::KEY_LEFT);
    input->keyStroke(irr::KEY_LEFT);
    input->click(screen->laterButton());
    EXPECT_EQ(screen->videoDelayMs(), kOldVideoDelay + kVideoDelayStepMs);
    EXPECT_EQ(textOf(screen->videoValueText()), L"Video delay: -15 ms");

    recorder.commands.clear();
    input->click(screen->applyButton());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->clicking());
    EXPECT_EQ(settings.audioDelayMs, *measured.proposedDelayMs);
    EXPECT_EQ(settings.videoDelayMs, kOldVideoDelay + kVideoDelayStepMs);
    EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{MenuCommand::SaveSettings});
    // The Settings page shows what was stored: the menu's own copy at the phase's end keeps it.
    settings.audioDelayMs = 0;
    menu->applyToSettings();
    EXPECT_EQ(settings.audioDelayMs, *measured.proposedDelayMs);
    EXPECT_EQ(menu->calibrationPace(), CalibrationPace::None);
}

// A guitar whose strum bar is a hat strums with it on the clicks, as with a key: the bar
// pushed down, pushed up, flipped from one end straight to the other; a bar that jitters
// between half and three eighths of its range just before a click strums nothing.
TEST_F(CalibrationScreenTest, AStrumBarOnAnAxisStrumsAsAStrumKeyDoes)
{
    constexpr std::uint8_t kHat = 7;
    constexpr std::int16_t kEnd = 32767;
    // Between the release point (3/8 of the range) and the press point (1/2).
    constexpr std::int16_t kWobble = 15000;
    constexpr std::int16_t kWobbleLow = 13000;
    settings.joystickAxes[kStrum1] = axisDirection(kHat, false);
    settings.joystickAxes[kStrum2] = axisDirection(kHat, true);
    std::int16_t barAt = 0;
    const auto moveBar = [&](std::int16_t value) {
        ASSERT_EQ(environment->getFocus(), screen);
        screen->OnEvent(axisMotionEvent({0, kHat, value}));
        barAt = value;
    };
    // How the clicks are strummed, in turn: a push and back to rest, a push that stays, a flip
    // from that end to the other, and a flip back that comes to rest.
    struct Strum {
        std::int16_t to;
        bool rest;
    };
    const Strum strums[] = {{-kEnd, true}, {kEnd, false}, {-kEnd, false}, {kEnd, true}};
    openFromSettings();
    input->click(screen->startButton());
    ASSERT_EQ(screen->step(), Step::Measuring);
    int next = 0;
    bool wobbled = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (screen->step() == Step::Measuring && std::chrono::steady_clock::now() < deadline) {
        frame();
        const double clock = screen->trackClockMs();
        // Just before every third click the bar wobbles without crossing a threshold: from
        // rest, or back from the end it stands at; a strum counted there would be the click's
        // nearest and show in the proposal.
        if (next < kClickTrackClicks && next % 3 == 1 && !wobbled &&
            clock >= clickTimeMs(next) - 20.0) {
            const std::int16_t at = barAt;
            const std::int16_t wobble = at == 0 ? kWobble : at > 0 ? kWobble : -kWobble;
            moveBar(wobble);
            moveBar(at == 0 ? kWobbleLow : at);
            moveBar(wobble);
            moveBar(at);
            wobbled = true;
        }
        if (next < kClickTrackClicks && clock >= clickTimeMs(next) + kStrumLateMs) {
            const Strum& strum = strums[next % 4];
            moveBar(strum.to);
            if (strum.rest)
                moveBar(0);
            ++next;
            wobbled = false;
        }
    }
    ASSERT_NO_FATAL_FAILURE(expectEveryClickAnsweredLate());
    const AudioCalibration& measured = screen->measurement();
    EXPECT_EQ(measured.timing.early, 0) << "a wobble was taken for a strum";
}

// The flash is drawn ahead by the video delay, as the notes of a song are: with +60 ms it is lit
// just before each click is heard and already dark 60 ms before the flash would end.
TEST_F(CalibrationScreenTest, TheFlashLeadsTheClicksByTheVideoDelayAndCancelKeepsTheOldDelays)
{
    settings.videoDelayMs = 60;
    menu->loadSettingsIntoMenu();
    openFromSettings();
    input->click(screen->nextButton()); // the video step without measuring the audio
    ASSERT_EQ(screen->step(), Step::Video);
    int litBefore = 0, darkAfter = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1600);
    while (std::chrono::steady_clock::now() < until) {
        frame();
        const double clock = screen->trackClockMs();
        const bool lit = screen->flashLit();
        const double phase = std::fmod(clock, kClickIntervalMs);
        if (phase > 450.0 && phase < 480.0) {
            EXPECT_TRUE(lit) << "at " << clock;
            ++litBefore;
        }
        if (phase > 50.0 && phase < 90.0) {
            EXPECT_FALSE(lit) << "at " << clock;
            ++darkAfter;
        }
    }
    EXPECT_GT(litBefore, 0);
    EXPECT_GT(darkAfter, 0);

    input->keyStroke(irr::KEY_RIGHT);
    recorder.commands.clear();
    input->click(screen->cancelButton());
    EXPECT_FALSE(screen->isVisible());
    EXPECT_FALSE(screen->clicking());
    EXPECT_TRUE(recorder.commands.empty());
    menu->applyToSettings();
    EXPECT_EQ(settings.audioDelayMs, kOldAudioDelay);
    EXPECT_EQ(settings.videoDelayMs, 60);
}

// Without a sound system there is no click to strum to: the screen says so and only closes.
TEST_F(MainMenuTest, CalibrationWithoutSoundSaysWhyAndOnlyCloses)
{
    build(800, 600);
    menu->settingsWindow()->setVisible(true);
    input->click(findById(menu->settingsWindow(), menu_id::kCalibrate));
    GUICalibrationScreen* screen = menu->calibrationScreen();
    ASSERT_TRUE(screen->isVisible());
    EXPECT_NE(textOf(screen->instructionsText()).find(L"data/click.ogg"), std::wstring::npos);
    EXPECT_FALSE(screen->startButton()->isEnabled());
    EXPECT_FALSE(screen->nextButton()->isEnabled());
    input->click(screen->cancelButton());
    EXPECT_FALSE(screen->isVisible());
}

} // namespace
} // namespace fbz::test
