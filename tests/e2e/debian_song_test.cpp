// A song of Debian's song packs, a single-track chart with only song.ogg and guitar.ogg, played
// as a player plays it: the chooser, "Very Easy", OK, and fret and strum presses at the chart's
// note times, all from outside with X input events.
#include "tests/e2e/player.h"
#include "tests/support/recording_log.h"
#include "tools/fbztour/fret_script.h"
#include "tools/fbztour/hands.h"

#include "charts/chart.h"
#include "gameplay/song_timing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

const std::string kSongFolder = "/usr/share/games/fretsonfire/data/songs/muldjord/chaos_god";
constexpr const char* kAccuracyLine = "Accuracy: ";
constexpr double kMinAccuracy = 80.0;
// The first frame of the song is drawn this long after its lead-in starts (seconds).
constexpr double kFirstFrameDelay = 0.03;
constexpr auto kStepWait = std::chrono::seconds(20);
constexpr auto kReportWait = std::chrono::seconds(60);
constexpr int kMenuSeconds = 60;
constexpr int kExitSeconds = 30;

// The accuracy the game reported last, or -1 without a report.
double reportedAccuracy(const std::string& output)
{
    const std::size_t line = output.rfind(kAccuracyLine);
    if (line == std::string::npos)
        return -1;
    return std::strtod(output.c_str() + line + std::strlen(kAccuracyLine), nullptr);
}

TEST(DebianSong, ASingleTrackSongOfTheSongPacksPlaysFromTheChooser)
{
    if (!std::filesystem::is_directory(kSongFolder))
        GTEST_SKIP() << "fretsonfire-songs-muldjord is not installed";
    Player player;
    std::filesystem::create_directories(player.folder.path("songs"));
    std::filesystem::create_directory_symlink(kSongFolder, player.folder.path("songs/chaos_god"));
    player.folder.writeConfig([](GameSettings&) {});
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");

    Chart chart(kSongFolder + "/notes.mid");
    buildNotes(chart, 0);
    const std::vector<tour::HandAction> actions = tour::playChart(chart.notes[0]);
    ASSERT_FALSE(actions.empty()) << "the single track holds the guitar's \"Very Easy\"";
    const double leadIn =
        startTiming(chart.tempoMap, 1.0, chart.ticksPerBeat).travelTime - kFirstFrameDelay;

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    ASSERT_TRUE(player.clickAndSee(kChooserSongEntry, kChooserSongEntryMargin));
    player.click(kChooserOkButton); // "Very Easy", the first level the song offers
    ASSERT_TRUE(waitUntil([&] { return !player.menuShown(); },
                          std::chrono::duration_cast<std::chrono::milliseconds>(kStepWait),
                          std::chrono::milliseconds(1)))
        << "the song did not start";
    const Clock::time_point songStart = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                           std::chrono::duration<double>(leadIn));
    tour::playActions(*player.hands, actions, songStart);

    ASSERT_TRUE(waitUntil([&] { return reportedAccuracy(player.folder.read("stdout.txt")) >= 0; },
                          std::chrono::duration_cast<std::chrono::milliseconds>(kReportWait),
                          std::chrono::milliseconds(200)))
        << player.folder.read("stdout.txt") << player.folder.read("error.log");
    const double accuracy = reportedAccuracy(player.folder.read("stdout.txt"));
    EXPECT_GE(accuracy, kMinAccuracy) << player.folder.read("stdout.txt");
    std::printf("Chaos God, guitar, \"Very Easy\": %.1f %% of %zu notes hit\n", accuracy,
                chart.notes[0].size());
    EXPECT_TRUE(player.waitForResults(kMenuSeconds));
    EXPECT_GT(player.folder.highscore("guit_very_easy"), 0);
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

} // namespace
} // namespace fbz::test
