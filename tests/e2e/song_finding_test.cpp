// A player finds a song in the chooser's list by typing: a click into the list, then the first
// letters of a folder name, then of a song.ini title.
#include "tests/e2e/player.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fbz::test
{
namespace
{

constexpr int kExitSeconds = 30;
// Letters typed more than a second apart start a new search.
constexpr auto kTypingPause = std::chrono::milliseconds(1500);

TEST(SongFinding, TypedLettersSelectTheSongByFolderNameOrTitle)
{
    Player player;
    // The list shows "..", then the folders by name.
    player.folder.addSong("alpha-song");
    player.folder.addSong("bravo-song");
    player.folder.addSong("charlie-song");
    player.folder.write("songs/alpha-song/song.ini", "[song]\nname = Zulu Nights\n");
    player.folder.writeConfig([](GameSettings&) {});
    ASSERT_TRUE(player.start()) << player.folder.read("error.log");
    ASSERT_TRUE(player.clickAndSee(kSingleplayerButton, kChooserCaption));

    const auto rowShown = [&](int row) {
        const Place margin = kChooser.entryMargin(row);
        return player.hands->pixel(margin.x, margin.y);
    };
    const unsigned long unselected = rowShown(3);
    ASSERT_TRUE(player.clickAndSee(kChooser.entry(1), kChooser.entryMargin(1)));
    const unsigned long selected = rowShown(1);
    ASSERT_NE(selected, unselected);

    player.hands->type("ch");
    EXPECT_TRUE(waitUntil([&] { return rowShown(3) == selected; })) << "by folder name";
    EXPECT_EQ(rowShown(1), unselected);
    std::this_thread::sleep_for(kTypingPause);
    player.hands->type("zu");
    EXPECT_TRUE(waitUntil([&] { return rowShown(1) == selected; })) << "by song.ini title";
    EXPECT_EQ(rowShown(3), unselected);
    EXPECT_EQ(player.close(kExitSeconds), 0) << player.folder.read("error.log");
}

} // namespace
} // namespace fbz::test
