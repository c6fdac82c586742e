// The game started as a player starts it, from a folder with the game's data: its window
// shows the menu screen, and closing it saves the settings and ends with code 0.
#include "game_process.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

namespace fbz
{
namespace
{

using test::GameProcess;
using test::PrivateXServer;
using test::StartFolder;
using test::WindowInfo;
using test::WindowPicture;

constexpr int kStartSeconds = 180;
constexpr int kExitSeconds = 120;

// The four main buttons on their panel, in window pixels, and the panel's strips between
// them.
struct Strip {
    int left, top, right, bottom;
};
constexpr Strip kButtons[] = {
    {10, 10, 150, 30}, {10, 40, 150, 60}, {10, 70, 150, 90}, {10, 100, 150, 120}};
constexpr Strip kGaps[] = {{10, 32, 150, 38}, {10, 62, 150, 68}, {10, 92, 150, 98}};

bool nearWhite(unsigned pixel)
{
    return ((pixel >> 16) & 0xff) > 230 && ((pixel >> 8) & 0xff) > 230 && (pixel & 0xff) > 230;
}

int whitePixels(const WindowPicture& picture, const Strip& strip)
{
    int count = 0;
    for (int y = strip.top; y < strip.bottom; ++y) {
        for (int x = strip.left; x < strip.right; ++x)
            count += nearWhite(picture.at(x, y)) ? 1 : 0;
    }
    return count;
}

// The button captions are white text on the buttons; the panel between them has none.
bool showsTheButtons(const WindowPicture& picture)
{
    if (picture.width < 160 || picture.height < 130)
        return false;
    for (const Strip& button : kButtons) {
        if (whitePixels(picture, button) < 10)
            return false;
    }
    for (const Strip& gap : kGaps) {
        if (whitePixels(picture, gap) != 0)
            return false;
    }
    return true;
}

// The background picture fills the screen beside the panel: many colours, not black.
std::size_t backgroundColours(const WindowPicture& picture)
{
    std::set<unsigned> colours;
    for (int y = picture.height / 3; y < picture.height - 10; y += 7) {
        for (int x = picture.width / 3; x < picture.width - 10; x += 7)
            colours.insert(picture.at(x, y));
    }
    colours.erase(0);
    return colours.size();
}

TEST(MenuScreen, TheGameStartedFromItsFolderShowsTheMenu)
{
    PrivateXServer server(1024, 768, "-noreset");
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    StartFolder folder;
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr) << "run through ctest";
    ASSERT_EQ(symlink((std::string(source) + "/data").c_str(), folder.path("data").c_str()), 0);

    GameProcess game(folder, server.display(), {{"ALSOFT_DRIVERS", "null"}});
    WindowInfo window;
    ASSERT_TRUE(test::waitForWindow(server.display(), "Fretblaze", kStartSeconds, window))
        << folder.read("error.log");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    WindowPicture picture;
    while (std::chrono::steady_clock::now() < deadline) {
        picture = test::captureWindow(server.display(), window.id);
        if (showsTheButtons(picture) && backgroundColours(picture) > 50)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_TRUE(showsTheButtons(picture)) << "the four main buttons are not on the screen";
    EXPECT_GT(backgroundColours(picture), 50u) << "the background picture is not shown";

    test::requestClose(server.display(), window.id);
    EXPECT_EQ(game.waitForExit(kExitSeconds), 0);
    EXPECT_FALSE(folder.read("config.xml").empty()) << "config.xml is written on close";
    EXPECT_EQ(folder.read("error.log").find("Failed to load data/theme.xml"), std::string::npos);
}

} // namespace
} // namespace fbz
