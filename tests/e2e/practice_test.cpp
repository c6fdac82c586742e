// A person practises a section alone: the song, Practice, the section "Verse" at 50 %, Start;
// the section loops from two beats before it at half speed, and strums timed at half speed
// hit every note of two passes in a row; Escape opens the pause menu, its Quit song ends the
// practice, the chooser comes back and no highscore is stored. Its Restart starts the
// section's first pass again.
#include "tests/e2e/player.h"
#include "tests/e2e/screen_places.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kMenuSeconds = 60;
constexpr int kExitSeconds = 30;
constexpr int kVerseRow = 1;
constexpr int kHalfSpeedButton = 0;
constexpr double kSpeed = 0.5;
// The song: 120 beats per minute, a green note every half second from 1 s; "Verse" from 4 s
// to 7 s holds six of them, and its loop starts two beats (1 s) before it.
constexpr double kLoopStart = 3.0;
constexpr double kLoopEnd = 7.0;
constexpr double kVerseStart = 4.0;
constexpr int kVerseNotes = 6;
constexpr auto kStrumDown = std::chrono::milliseconds(60);
constexpr auto kSettle = std::chrono::milliseconds(500);

Clock::time_point after(Clock::time_point start, double seconds)
{
    return start +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

SongPlan verseSong()
{
    SongPlan plan;
    plan.notes = 16;
    plan.stemSeconds = 10.0;
    plan.sections = {{0.0, "Intro"}, {kVerseStart, "Verse"}, {kLoopEnd, "Chorus"}};
    return plan;
}

// From the menu to the practice panel with "Verse" at 50 % chosen, before Start.
void choosePractice(Player& player)
{
    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));
    ASSERT_TRUE(player.clickAndSee(kChooserSongEntry, kChooserSongEntryMargin));
    ASSERT_TRUE(player.clickAndSee(kChooser.practiceButton(), kChooser.practiceCaption()));
    player.click(kChooser.practiceSection(kVerseRow));
    player.click(kChooser.practiceSpeed(kHalfSpeedButton));
}

std::size_t timesSaid(const std::string& out, const std::string& line)
{
    std::size_t times = 0;
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1))
        ++times;
    return times;
}

// Each pass tells on standard output when its audio starts; true once the line of pass
// `pass` (from 0) has been said `times` times.
bool passBegins(Player& player, int pass, std::size_t times = 1)
{
    const std::string line = "Practice pass " + std::to_string(pass + 1) + " begins";
    const Clock::time_point deadline = after(Clock::now(), kMenuSeconds);
    while (timesSaid(player.folder.read("stdout.txt"), line) < times) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void quitFromThePauseMenu(Player& player)
{
    player.hands->tap("Escape");
    std::this_thread::sleep_for(kSettle);
    player.click(kPauseQuitSongButton);
}

TEST(Practice, AVerseAtHalfSpeedLoopsAndIsHitTwiceInARowByStrumsTimedAtHalfSpeed)
{
    Player player;
    ASSERT_TRUE(player.startWithSong(verseSong())) << player.folder.read("error.log");
    ASSERT_NO_FATAL_FAILURE(choosePractice(player));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    player.picture("practice_panel.png");
    player.click(kChooser.practiceStart());

    // The strums are timed from each pass's start at half the song's speed.
    const SongPlan plan = verseSong();
    player.hands->key("F1", true);
    constexpr int kPasses = 2;
    for (int pass = 0; pass < kPasses; ++pass) {
        ASSERT_TRUE(passBegins(player, pass)) << player.folder.read("stdout.txt");
        const Clock::time_point audio = Clock::now();
        for (int note = 0; note < kVerseNotes; ++note) {
            const double songSeconds = kVerseStart + note * plan.spacingSeconds;
            std::this_thread::sleep_until(after(audio, (songSeconds - kLoopStart) / kSpeed));
            player.hands->key("Return", true);
            std::this_thread::sleep_for(kStrumDown);
            player.hands->key("Return", false);
            if (pass == 1 && note == 2)
                player.picture("practice_run.png");
        }
    }
    ASSERT_TRUE(passBegins(player, kPasses));
    player.hands->key("F1", false);
    quitFromThePauseMenu(player);
    ASSERT_TRUE(player.waitForMenu(kMenuSeconds));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(player.chooserShown());
    EXPECT_FALSE(player.resultsShown());

    const std::string out = player.folder.read("stdout.txt");
    for (int pass = 1; pass <= kPasses; ++pass) {
        const std::string line = "Practice pass " + std::to_string(pass) + ": " +
                                 std::to_string(kVerseNotes) + " of " +
                                 std::to_string(kVerseNotes) + " notes hit";
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    }
    for (const char* slot : {"guit_very_easy", "guit_easy", "guit_medium", "guit_hard"})
        EXPECT_EQ(player.folder.highscore(slot), 0) << slot << ": a practice stores nothing";
    EXPECT_EQ(out.find("Hit timing"), std::string::npos) << "a practice reports no song";
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

TEST(Practice, RestartStartsTheSectionsFirstPassAgainAndQuitEndsThePractice)
{
    Player player;
    ASSERT_TRUE(player.startWithSong(verseSong())) << player.folder.read("error.log");
    ASSERT_NO_FATAL_FAILURE(choosePractice(player));
    player.click(kChooser.practiceStart());
    ASSERT_TRUE(passBegins(player, 0)) << player.folder.read("stdout.txt");
    player.hands->tap("Escape");
    std::this_thread::sleep_for(kSettle);
    player.click(kPauseRestartButton);
    ASSERT_TRUE(passBegins(player, 0, 2)) << "still a practice, from its first pass\n"
                                          << player.folder.read("stdout.txt");
    EXPECT_FALSE(player.menuShown());
    quitFromThePauseMenu(player);
    ASSERT_TRUE(player.waitForMenu(kMenuSeconds));
    std::this_thread::sleep_for(kSettle);
    EXPECT_TRUE(player.chooserShown());
    const std::string out = player.folder.read("stdout.txt");
    EXPECT_EQ(out.find("Practice pass 2 begins"), std::string::npos) << out;
    EXPECT_EQ(player.folder.highscore("guit_very_easy"), 0) << "a practice stores nothing";
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

} // namespace
} // namespace fbz::test
