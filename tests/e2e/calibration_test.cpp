// A player whose strums come 80 ms after what they hear calibrates from the Settings page and
// then hits a fast song they missed before; all from outside, with X input events.
//
// The test's hands have an ear of their own: they take a click as heard when Start is let go
// and a song's start from the moment its highway appears, both off from what the game plays
// by the sound device's and the machine's latencies. So the hands are zeroed first, as a
// player who calibrates knows what "on time" is: one calibration strumming on the clicks, and
// one song played on the notes, whose hit timing the game reports. The late player is then
// 80 ms behind that zero.
#include "tests/e2e/player.h"
#include "tests/support/recording_log.h"
#include "tools/fbztour/fret_script.h"
#include "tools/fbztour/hands.h"

#include "charts/chart.h"
#include "gameplay/calibration.h"
#include "gameplay/song_timing.h"
#include "menus/calibration_layout.h"
#include "menus/gui_calibration_screen.h"
#include "menus/main_menu_layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr double kLateSeconds = 0.080;
// At this tempo a note's hit window is about 68 ms either side of its time: 80 ms late misses.
constexpr double kFastTempo = 300.0;
// The hands hear a click when Start is let go plus the click's place in the track, while the
// game's clock follows the sound device as it starts: that start and the delivery of X events
// on a busy machine put the hands' ear tens of milliseconds off the game's (proposals of +16
// to +64 ms for these hands were seen), so the proposal is only checked to find them late;
// the measuring rule's precision is for the rule's and the screen's tests.
constexpr int kLeastProposalMs = 1;
// The first frame of the song is drawn this long after its lead-in starts (seconds).
constexpr double kFirstFrameDelay = 0.03;
constexpr double kMsPerSecond = 1000.0;
constexpr const char* kAccuracyLabel = "Accuracy: ";
constexpr const char* kTimingLabel = "Hit timing: median ";
constexpr double kMinAccuracyAfter = 80.0;
constexpr auto kStrumDown = std::chrono::milliseconds(30);
constexpr auto kStepWait = std::chrono::seconds(20);
constexpr auto kReportWait = std::chrono::seconds(60);
constexpr int kMenuSeconds = 60;
constexpr int kExitSeconds = 30;
// The results screen takes no strum or Return in its first second.
constexpr auto kResultsGrace = std::chrono::milliseconds(1500);
constexpr auto kSettle = std::chrono::milliseconds(500);
// Steps of the video delay the player makes, with the Left arrow key (each +5 ms).
constexpr int kVideoSteps = 3;

// The Settings button of the main menu, and the Calibrate button and the caption of the
// Settings page.
constexpr Place kSettingsButton{80, 80};
const Place kCalibrate{kSettingsWindow.UpperLeftCorner.X + kCalibrateButton.getCenter().X,
                       kSettingsWindow.UpperLeftCorner.Y + kCalibrateButton.getCenter().Y};
const Place kSettingsCaption{kSettingsWindow.getCenter().X, kSettingsWindow.UpperLeftCorner.Y + 8};

Clock::duration seconds(double value)
{
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(value));
}

Place centre(const CalibrationLayout& at, const irr::core::recti& rect)
{
    const irr::core::recti placed = rect + at.panel.UpperLeftCorner;
    return {placed.getCenter().X, placed.getCenter().Y};
}

// The last figure of `label` on standard output ("Accuracy: 97.5"), or -1000 without one.
double lastFigure(const std::string& output, const char* label)
{
    const std::size_t at = output.rfind(label);
    if (at == std::string::npos)
        return -1000;
    return std::strtod(output.c_str() + at + std::strlen(label), nullptr);
}

int countOf(const std::string& output, const char* label)
{
    int count = 0;
    for (std::size_t at = output.find(label); at != std::string::npos;
         at = output.find(label, at + 1))
        ++count;
    return count;
}

SongPlan fastSong()
{
    SongPlan plan;
    plan.beatsPerMinute = kFastTempo;
    plan.notes = 32;
    plan.firstNoteSeconds = 1.0;
    plan.spacingSeconds = 0.5;
    plan.lengthSeconds = 0.1;
    plan.stemSeconds = 18.0;
    return plan;
}

struct SongRun {
    double accuracy = -1;
    double medianMs = -1000; // the hit timing's median, when the run hit anything
};

// The song chosen in the chooser is played with every fret and strum `lateSeconds` after its
// note; the run's figures from standard output once its results show.
SongRun playSong(Player& player, const Chart& chart, double lateSeconds)
{
    const std::vector<tour::HandAction> actions = tour::playChart(chart.notes[0]);
    const double leadIn =
        startTiming(chart.tempoMap, 1.0, chart.ticksPerBeat).travelTime - kFirstFrameDelay;
    const std::string earlier = player.folder.read("stdout.txt");
    const int reportsBefore = countOf(earlier, kAccuracyLabel);
    const int timingsBefore = countOf(earlier, kTimingLabel);
    player.click(kChooserOkButton);
    SongRun run;
    if (!waitUntil([&] { return !player.menuShown(); },
                   std::chrono::duration_cast<std::chrono::milliseconds>(kStepWait),
                   std::chrono::milliseconds(1)))
        return run;
    tour::playActions(*player.hands, actions, Clock::now() + seconds(leadIn + lateSeconds));
    if (!waitUntil(
            [&] {
                return countOf(player.folder.read("stdout.txt"), kAccuracyLabel) > reportsBefore;
            },
            std::chrono::duration_cast<std::chrono::milliseconds>(kReportWait),
            std::chrono::milliseconds(200)) ||
        !player.waitForResults(kMenuSeconds))
        return run;
    std::this_thread::sleep_for(kResultsGrace);
    const std::string output = player.folder.read("stdout.txt");
    run.accuracy = lastFigure(output, kAccuracyLabel);
    if (countOf(output, kTimingLabel) > timingsBefore)
        run.medianMs = lastFigure(output, kTimingLabel);
    player.hands->tap("Return");
    player.waitForMenu(kMenuSeconds);
    std::this_thread::sleep_for(kSettle);
    return run;
}

// Opens the calibration, presses Start, strums `lateSeconds` after every click of the track
// (heard from the moment Start is let go), applies what the game proposes with the video delay
// `videoSteps` presses of the Left arrow key later, and returns config.xml as stored then.
GameSettings calibrate(Player& player, double lateSeconds, int videoSteps,
                       const std::string& pictures)
{
    const CalibrationLayout at = calibrationLayout(kScreenWidth, kScreenHeight);
    const GameSettings before = player.folder.loadConfig();
    player.clickAndSee(kCalibrate,
                       {at.panel.UpperLeftCorner.X + 6, at.panel.UpperLeftCorner.Y + 4});
    const Place start = centre(at, at.startButton);
    player.hands->press(start.x, start.y);
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    player.hands->release();
    const Clock::time_point heard = Clock::now();
    for (int click = 0; click < kClickTrackClicks; ++click) {
        std::this_thread::sleep_until(heard +
                                      seconds(clickTimeMs(click) / kMsPerSecond + lateSeconds));
        player.hands->key("Return", true);
        std::this_thread::sleep_for(kStrumDown);
        player.hands->key("Return", false);
    }
    std::this_thread::sleep_until(heard + seconds(kClickTrackLengthMs / kMsPerSecond) + kSettle);
    if (!pictures.empty())
        player.picture(pictures + "_audio.png");

    player.clickAndSee(centre(at, at.nextButton), centre(at, at.earlierButton));
    for (int step = 0; step < videoSteps; ++step) {
        player.hands->tap("Left");
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (!pictures.empty()) {
        // The flash lit, against the mark's dark border.
        const Place flash = centre(at, at.flash);
        const irr::core::recti mark = at.flash + at.panel.UpperLeftCorner;
        const unsigned long dark =
            player.hands->pixel(mark.UpperLeftCorner.X, mark.UpperLeftCorner.Y);
        waitUntil([&] { return player.hands->pixel(flash.x, flash.y) != dark; },
                  std::chrono::milliseconds(3000), std::chrono::milliseconds(2));
        player.picture(pictures + "_video.png");
    }
    player.click(centre(at, at.applyButton));
    GameSettings stored = before;
    waitUntil(
        [&] {
            stored = player.folder.loadConfig();
            return stored.audioDelayMs != before.audioDelayMs ||
                   stored.videoDelayMs != before.videoDelayMs;
        },
        std::chrono::milliseconds(10000), std::chrono::milliseconds(200));
    return stored;
}

TEST(Calibration, ALatePlayerCalibratesAndThenHitsTheSong)
{
    Player player;
    const SongPlan plan = fastSong();
    player.folder.addSong("Fast Notes", plan);
    player.folder.writeConfig([](GameSettings&) {});
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");
    Chart chart(player.folder.path("songs/Fast Notes/notes.mid"));
    buildNotes(chart, 0);
    ASSERT_EQ(chart.notes[0].size(), static_cast<std::size_t>(plan.notes));

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    ASSERT_TRUE(player.clickAndSee(kChooserSongEntry, kChooserSongEntryMargin));
    const SongRun before = playSong(player, chart, kLateSeconds);
    ASSERT_GE(before.accuracy, 0) << player.folder.read("stdout.txt");

    ASSERT_TRUE(player.clickAndSee(kSettingsButton, kSettingsCaption));
    const GameSettings stored = calibrate(player, kLateSeconds, kVideoSteps, "calibration");
    std::printf("Calibration proposed %+d ms for strums %d ms after the clicks\n",
                int(stored.audioDelayMs), int(kLateSeconds * kMsPerSecond));
    EXPECT_GE(stored.audioDelayMs, kLeastProposalMs);
    EXPECT_LE(stored.audioDelayMs, kLateSeconds * kMsPerSecond + kCalibrationOutlierMs);
    EXPECT_EQ(stored.videoDelayMs, kVideoSteps * kVideoDelayStepMs);

    // The chooser still holds the song.
    const SongRun after = playSong(player, chart, kLateSeconds);
    std::printf("Late by %d ms: %.1f %% of the notes hit before calibration (median %+.0f ms), "
                "%.1f %% after (median %+.0f ms)\n",
                int(kLateSeconds * kMsPerSecond), before.accuracy, before.medianMs, after.accuracy,
                after.medianMs);
    EXPECT_GE(after.accuracy, kMinAccuracyAfter) << player.folder.read("stdout.txt");
    EXPECT_GE(after.accuracy, before.accuracy);
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

} // namespace
} // namespace fbz::test
