// A player whose strums come 80 ms after what they hear calibrates from the Settings page and
// then hits a fast song they missed before; all from outside, with X input events.
//
// The test hears the game: its sound goes to OpenAL Soft's wave backend, whose output the
// test reads as it grows, so the hands strum 80 ms after each click as it is heard, and play a
// song's notes from the moment its audio is heard.
#include "tests/e2e/output_ear.h"
#include "tests/e2e/player.h"
#include "tests/support/recording_log.h"
#include "tools/fbztour/fret_script.h"
#include "tools/fbztour/hands.h"

#include "charts/chart.h"
#include "menus/calibration.h"
#include "menus/calibration_layout.h"
#include "menus/gui_calibration_screen.h"
#include "menus/main_menu_layout.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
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
// The proposal is the strums' median lateness as the game took them: the hands' 80 ms and
// the time X takes to hand a key to the game.
constexpr double kProposalToleranceMs = 10.0;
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
// The first click is looked for from a little before Start is let go (the output shows a sound
// from the update that mixed it, which may have been due just before the play).
constexpr auto kBeforeStart = std::chrono::milliseconds(50);
constexpr auto kFirstClickWait = std::chrono::seconds(3);
// A click not yet in the output this long before its strum is due is taken where it should
// be, one click after the last one heard.
constexpr auto kHearingMargin = std::chrono::milliseconds(10);
// A strum sent later than this after its time counts as sent late.
constexpr auto kSendSlack = std::chrono::milliseconds(2);
// The silence between the chooser's preview and a song's audio may be short.
constexpr double kSongQuietMs = 50.0;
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
// note as heard, from the moment its audio is heard; the run's figures from standard output
// once its results show.
SongRun playSong(Player& player, OutputEar& ear, const Chart& chart, double lateSeconds)
{
    const std::vector<tour::HandAction> actions = tour::playChart(chart.notes[0]);
    const std::string earlier = player.folder.read("stdout.txt");
    const int reportsBefore = countOf(earlier, kAccuracyLabel);
    const int timingsBefore = countOf(earlier, kTimingLabel);
    player.click(kChooserOkButton);
    SongRun run;
    if (!waitUntil([&] { return !player.menuShown(); },
                   std::chrono::duration_cast<std::chrono::milliseconds>(kStepWait),
                   std::chrono::milliseconds(1)))
        return run;
    const Clock::time_point hidden = Clock::now();
    const std::optional<Clock::time_point> heard =
        ear.onsetAfter(hidden, hidden + kStepWait, 0.05f, kSongQuietMs);
    if (!heard) {
        ADD_FAILURE() << "the song's audio was not heard";
        return run;
    }
    tour::playActions(*player.hands, actions, *heard + seconds(lateSeconds));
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

// Opens the calibration, presses Start, strums `lateSeconds` after every click of the track as
// it is heard, applies what the game proposes with the video delay `videoSteps` presses of the
// Left arrow key later, and returns config.xml as stored then.
GameSettings calibrate(Player& player, OutputEar& ear, double lateSeconds, int videoSteps,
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
    const Clock::time_point released = Clock::now();
    const auto interval = seconds(kClickIntervalMs / kMsPerSecond);
    const auto late = seconds(lateSeconds);
    Clock::time_point first{};
    Clock::time_point last{};
    int heardInTime = 0;
    int sentLate = 0;
    for (int click = 0; click < kClickTrackClicks; ++click) {
        const Clock::time_point after = click == 0 ? released - kBeforeStart : last + interval / 2;
        const Clock::time_point expected = last + interval;
        const std::optional<Clock::time_point> onset = ear.onsetAfter(
            after, click == 0 ? released + kFirstClickWait : expected + late - kHearingMargin);
        if (click == 0 && !onset) {
            ADD_FAILURE() << "the click track was not heard";
            return before;
        }
        heardInTime += onset.has_value();
        last = onset.value_or(expected);
        if (click == 0)
            first = last;
        std::this_thread::sleep_until(last + late);
        sentLate += Clock::now() > last + late + kSendSlack;
        player.hands->key("Return", true);
        std::this_thread::sleep_for(kStrumDown);
        player.hands->key("Return", false);
    }
    std::printf("The hands heard %d of %d clicks before their strum was due; %d strums were "
                "sent late\n",
                heardInTime, kClickTrackClicks, sentLate);
    std::this_thread::sleep_until(first + seconds(kClickTrackLengthMs / kMsPerSecond) + kSettle);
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
    OutputEar ear(player.folder.directory());
    ASSERT_FALSE(ear.config().empty());
    player.soundDrivers = "wave";
    player.soundConfig = ear.config();
    const SongPlan plan = fastSong();
    player.folder.addSong("Fast Notes", plan);
    player.folder.writeConfig([](GameSettings&) {});
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");
    ear.listen();
    Chart chart(player.folder.path("songs/Fast Notes/notes.mid"));
    buildNotes(chart, 0);
    ASSERT_EQ(chart.notes[0].size(), static_cast<std::size_t>(plan.notes));

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    ASSERT_TRUE(player.clickAndSee(kChooserSongEntry, kChooserSongEntryMargin));
    const SongRun before = playSong(player, ear, chart, kLateSeconds);
    ASSERT_GE(before.accuracy, 0) << player.folder.read("stdout.txt");

    ASSERT_TRUE(player.clickAndSee(kSettingsButton, kSettingsCaption));
    const GameSettings stored = calibrate(player, ear, kLateSeconds, kVideoSteps, "calibration");
    std::printf("Calibration proposed %+d ms for strums %d ms after the clicks\n",
                int(stored.audioDelayMs), int(kLateSeconds * kMsPerSecond));
    EXPECT_NEAR(stored.audioDelayMs, kLateSeconds * kMsPerSecond, kProposalToleranceMs);
    EXPECT_EQ(stored.videoDelayMs, kVideoSteps * kVideoDelayStepMs);

    // The chooser still holds the song.
    const SongRun after = playSong(player, ear, chart, kLateSeconds);
    std::printf("Late by %d ms: %.1f %% of the notes hit before calibration (median %+.0f ms), "
                "%.1f %% after (median %+.0f ms)\n",
                int(kLateSeconds * kMsPerSecond), before.accuracy, before.medianMs, after.accuracy,
                after.medianMs);
    EXPECT_GE(after.accuracy, kMinAccuracyAfter) << player.folder.read("stdout.txt");
    EXPECT_GT(after.accuracy, before.accuracy);
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

} // namespace
} // namespace fbz::test
