// A person plays a song alone: Singleplayer, the song, a difficulty, OK; the song plays to
// its end under scripted frets and strums; the best score lands in song_db.xml; the results
// screen shows it, and Continue (Return) opens the song chooser again; closing the window
// ends the game with 0.
#include "tests/e2e/player.h"
#include "tests/support/child_process.h"
#include "tests/support/held_port.h"
#include "tests/support/recording_log.h"
#include "tools/fbztour/fret_script.h"
#include "tools/fbztour/hands.h"

#include "charts/chart.h"
#include "gameplay/song_pause.h"
#include "gameplay/song_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

constexpr int kMenuSeconds = 60;
constexpr int kSongSeconds = 90;
constexpr int kExitSeconds = 30;
// Quit song comes a few notes into the song.
constexpr auto kIntoTheSong = std::chrono::seconds(4);
constexpr auto kSettle = std::chrono::milliseconds(500);
// The results screen takes no strum or Return in its first second.
constexpr auto kResultsGrace = std::chrono::milliseconds(1500);

bool waitForHighscore(const GameFolder& folder, const std::string& slot, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (folder.highscore(slot) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
}

TEST(SinglePlay, ASongPlayedAloneStoresItsHighscoreShowsItsResultsAndReturnsToTheChooser)
{
    Player player;
    ASSERT_TRUE(player.startWithSong()) << player.folder.read("error.log");

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    player.chooseSong(1); // "Easy", one below the first difficulty offered
    player.startStrumming();
    const bool stored = waitForHighscore(player.folder, "guit_easy", kSongSeconds);
    player.stopStrumming();
    ASSERT_TRUE(stored) << player.folder.read("song_db.xml") << player.folder.read("stdout.txt");
    EXPECT_EQ(player.folder.highscore("guit_very_easy"), 0);
    EXPECT_EQ(player.folder.highscore("bass_very_easy"), 0);

    const bool results = player.waitForResults(kMenuSeconds);
    std::this_thread::sleep_for(kResultsGrace);
    player.picture("single_results.png");
    ASSERT_TRUE(results);
    // The strummer's hits are timed against their notes once the song is over.
    EXPECT_NE(player.folder.read("stdout.txt").find("Hit timing: median "), std::string::npos)
        << player.folder.read("stdout.txt");
    EXPECT_FALSE(player.menuShown()); // the results cover the menu
    player.hands->tap("Return");
    ASSERT_TRUE(player.waitForMenu(kMenuSeconds));
    EXPECT_FALSE(player.resultsShown());
    EXPECT_TRUE(player.chooserShown());
    // The strum key in the chooser starts nothing: no button keeps the focus.
    player.hands->tap("Return");
    player.hands->tap("Return");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_TRUE(player.menuShown());
    EXPECT_TRUE(player.chooserShown());
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

// The instrument first, then the level: the song is played and stored as both boxes show.
TEST(SinglePlay, BassThenHardPlaysAndStoresTheBassPartOnHard)
{
    Player player;
    SongPlan plan;
    plan.bassDifficulties = {0, 1, 2, 3};
    ASSERT_TRUE(player.startWithSong(plan)) << player.folder.read("error.log");

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    ASSERT_TRUE(player.clickAndSee(kChooserSongEntry, kChooserSongEntryMargin));
    player.chooseNextItem(kChooserInstrumentBox, 1); // "Bass"
    player.chooseNextItem(kChooserLevelBox, 3);      // "Hard"
    player.click(kChooserOkButton);
    player.startStrumming();
    const bool stored = waitForHighscore(player.folder, "bass_hard", kSongSeconds);
    player.stopStrumming();
    ASSERT_TRUE(stored) << player.folder.read("song_db.xml") << player.folder.read("stdout.txt");
    EXPECT_EQ(player.folder.highscore("guit_hard"), 0);
    EXPECT_TRUE(player.waitForResults(kMenuSeconds));
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

// Another program holds the Multiplayer page's port and never answers: the song is played on
// the game's own server all the same, and nothing of the game reaches that program.
TEST(SinglePlay, APortAnotherProgramHoldsIsNeverTouched)
{
    HeldPort held;
    ASSERT_TRUE(held.listening());
    Player player;
    player.folder.addSong("Green Notes");
    player.folder.writeConfig([&held](GameSettings& settings) {
        settings.port = static_cast<std::uint32_t>(held.port());
    });
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    player.chooseSong();
    player.startStrumming();
    const bool stored = waitForHighscore(player.folder, "guit_very_easy", kSongSeconds);
    player.stopStrumming();
    ASSERT_TRUE(stored) << player.folder.read("song_db.xml") << player.folder.read("stdout.txt");
    EXPECT_TRUE(player.waitForResults(kMenuSeconds));
    EXPECT_FALSE(held.reached());
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

// No sound device can be opened: the game says so and why, and the song plays silently at
// its speed to its end, every note hit on time, and its highscore is kept.
TEST(SinglePlay, WithoutASoundDeviceTheSongPlaysSilentlyToItsEndAndStoresItsHighscore)
{
    Player player;
    player.soundDrivers = "wave"; // a backend with no device unless a file is set for it
    player.folder.addSong("Green Notes");
    player.folder.writeConfig([](GameSettings&) {});
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");
    const std::string log = player.folder.read("error.log");
    EXPECT_NE(log.find("No sound device could be opened ("), std::string::npos) << log;

    // The notice stands over the menu until it is answered.
    const Place middle{kScreenWidth / 2, kScreenHeight / 2};
    const unsigned long notice = player.hands->pixel(middle.x, middle.y);
    player.picture("no_sound_notice.png");
    player.hands->tap("Return");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_NE(player.hands->pixel(middle.x, middle.y), notice) << "the notice went away";

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    const auto chosen = std::chrono::steady_clock::now();
    player.chooseSong(1);
    player.startStrumming();
    const bool stored = waitForHighscore(player.folder, "guit_easy", kSongSeconds);
    const std::chrono::duration<double> played = std::chrono::steady_clock::now() - chosen;
    player.stopStrumming();
    ASSERT_TRUE(stored) << player.folder.read("song_db.xml") << player.folder.read("stdout.txt");
    EXPECT_GE(played.count(), SongPlan().stemSeconds) << "the song plays its whole length";
    EXPECT_NE(player.folder.read("stdout.txt").find("Accuracy: 100"), std::string::npos)
        << "every note is hit on time: " << player.folder.read("stdout.txt");
    EXPECT_TRUE(player.waitForResults(kMenuSeconds));
}

// A song long enough to pause in: eight green notes a second apart, each held a little, with
// room between one note's end and the next strum for the pause.
SongPlan pausingSong()
{
    SongPlan plan;
    plan.notes = 8;
    plan.spacingSeconds = 1.0;
    plan.stemSeconds = 10.0;
    return plan;
}

void startWithPausingSong(Player& player)
{
    ASSERT_TRUE(player.startWithSong(pausingSong())) << player.folder.read("error.log");
}

// The pause falls after the fourth note's tail has ended and before the fifth note's frets.
constexpr double kPauseSongSeconds = 4.45;
// The menu disappears with the song's first frame, this long after its lead-in starts.
constexpr double kFirstFrameDelay = 0.03;

std::chrono::steady_clock::duration seconds(double value)
{
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(value));
}

// Plays the song alone with hands that fret and strum at its chart's note times. With a pause,
// Escape stops the song at kPauseSongSeconds, two pictures of the pause are taken a second
// apart, and Escape resumes it; the hands wait out the pause and the count-in and play on.
// `score` is the stored best score.
void playAlone(bool pause, int& score, std::vector<unsigned long>* first = nullptr,
               std::vector<unsigned long>* second = nullptr)
{
    Player player;
    ASSERT_NO_FATAL_FAILURE(startWithPausingSong(player));
    Chart chart(player.folder.path("songs/Green Notes/notes.mid"));
    buildNotes(chart, 0);
    const std::vector<tour::HandAction> actions = tour::playChart(chart.notes[0]);
    ASSERT_EQ(actions.size(), 2u * pausingSong().notes) << "a fret change and a strum a note";
    const double leadIn =
        startTiming(chart.tempoMap, 1.0, chart.ticksPerBeat).travelTime - kFirstFrameDelay;

    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    player.chooseSong();
    ASSERT_TRUE(waitUntil([&] { return !player.menuShown(); }, std::chrono::seconds(kMenuSeconds),
                          std::chrono::milliseconds(1)))
        << "the song did not start";
    const auto songStart = std::chrono::steady_clock::now() + seconds(leadIn);
    if (!pause) {
        tour::playActions(*player.hands, actions, songStart);
    } else {
        const auto resumed = std::find_if(actions.begin(), actions.end(), [](const auto& action) {
            return action.seconds > kPauseSongSeconds;
        });
        tour::playActions(*player.hands, {actions.begin(), resumed}, songStart);
        std::this_thread::sleep_until(songStart + seconds(kPauseSongSeconds));
        player.hands->tap("Escape");
        const auto stopped = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(kSettle);
        *first = player.hands->region(0, 0, kScreenWidth, kScreenHeight);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        *second = player.hands->region(0, 0, kScreenWidth, kScreenHeight);
        player.picture("pause_menu.png");
        player.hands->tap("Escape"); // Resume, after the count-in
        const auto paused = std::chrono::steady_clock::now() - stopped +
                            std::chrono::milliseconds(kCountInSteps * kCountInStepMs);
        tour::playActions(*player.hands, {resumed, actions.end()}, songStart + paused);
    }
    ASSERT_TRUE(waitForHighscore(player.folder, "guit_very_easy", kSongSeconds))
        << player.folder.read("song_db.xml") << player.folder.read("stdout.txt");
    score = player.folder.highscore("guit_very_easy");
}

TEST(SinglePlay, EscapePausesTheSongAndResumeScoresAsWithoutThePause)
{
    std::vector<unsigned long> first, second;
    int paused = 0;
    int unpaused = 0;
    ASSERT_NO_FATAL_FAILURE(playAlone(true, paused, &first, &second));
    ASSERT_NO_FATAL_FAILURE(playAlone(false, unpaused));
    std::printf("Stored score with a pause: %d, without: %d\n", paused, unpaused);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << "two pictures a second apart differ: the song moved";
    EXPECT_NEAR(paused, unpaused, unpaused * 0.02);
}

TEST(SinglePlay, QuitSongReturnsToTheChooserAndStoresNothing)
{
    Player player;
    ASSERT_NO_FATAL_FAILURE(startWithPausingSong(player));
    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    player.chooseSong();
    player.startStrumming();
    std::this_thread::sleep_for(kIntoTheSong);
    player.stopStrumming();
    player.hands->tap("Escape");
    std::this_thread::sleep_for(kSettle);
    player.click(kPauseQuitSongButton);
    EXPECT_TRUE(player.waitForMenu(kMenuSeconds));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(player.chooserShown());
    EXPECT_FALSE(player.resultsShown());
    EXPECT_EQ(player.folder.highscore("guit_very_easy"), 0) << player.folder.read("song_db.xml");
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

// The window closes while the notes come down before the music: the game ends at once with
// 1 and keeps no score.
TEST(SinglePlay, ClosingTheWindowInTheLeadInEndsTheGameWithOne)
{
    Player player;
    ASSERT_NO_FATAL_FAILURE(startWithPausingSong(player));
    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    player.chooseSong();
    ASSERT_TRUE(waitUntil([&] { return !player.menuShown(); }, std::chrono::seconds(kMenuSeconds),
                          std::chrono::milliseconds(1)))
        << "the song did not start";
    EXPECT_EQ(player.close(kExitSeconds), 1) << player.folder.read("error.log");
    EXPECT_LE(player.folder.highscore("guit_very_easy"), 0) << player.folder.read("song_db.xml");
}

} // namespace
} // namespace fbz::test
