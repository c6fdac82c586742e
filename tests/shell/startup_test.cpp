/*
 * Starts the game as a child process on a private X server and checks what one run leaves behind:
 * the window's size, the exit code, the logs and config.xml. A test prepares a StartFolder,
 * runUntilClosed takes the game from its start through its window to its end, and the folder's
 * files are read after that. Settings go in and out through the game's own load and save code, so
 * no test depends on the layout of config.xml.
 */
#include "game_process.h"
#include "x_server.h"

#include "persistence/game_settings.h"
#include "platform/display/display_modes.h"
#include "shell/window_mode.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fbz
{
namespace
{

using test::GameProcess;
using test::PrivateXServer;
using test::StartFolder;
using test::WindowInfo;

// Generous: a sanitizer build rendering in software on a busy machine starts slowly.
constexpr int kStartSeconds = 180;
// Also the limit for a game that has to end by itself, as in the test without a display.
constexpr int kExitSeconds = 120;
// The test's own short connections, while it looks for the window, would otherwise leave the
// server without clients and make it reset under the starting game.
constexpr const char* kNoReset = "-noreset";

// Zeroing first gives a field that the loader leaves alone a known value instead of stack bytes;
// it needs GameSettings to stay a plain struct. The null driver opens no window, so this works
// without a display.
GameSettings loadStored(const StartFolder& folder)
{
    GameSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    loadSettings(device, settings, folder.path("config.xml").c_str());
    device->drop();
    return settings;
}

// Only the mode is changed from the defaults, so a different window can be put down to the stored
// index.
void storeVideoMode(const StartFolder& folder, int videoMode)
{
    GameSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    setDefaults(settings);
    settings.videoMode = videoMode;
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    saveSettings(device, folder.path("config.xml").c_str(), settings);
    device->drop();
}

// xrandrDisplayModes takes no display, so DISPLAY is switched for this one call. The variable
// belongs to the whole process, so no other thread may rely on it meanwhile.
std::vector<DisplayMode> modesOn(const std::string& display)
{
    const char* previous = std::getenv("DISPLAY");
    // A copy, because setenv may invalidate the pointer that getenv returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<DisplayMode> modes = xrandrDisplayModes();
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    return modes;
}

// Starts the game, waits for its window, closes it and returns the window and exit code.
int runUntilClosed(const StartFolder& folder, const PrivateXServer& server, WindowInfo& window,
                   const std::vector<std::pair<std::string, std::string>>& environment = {})
{
    GameProcess game(folder, server.display(), environment);
    if (!test::waitForWindow(server.display(), "Fretblaze", kStartSeconds, window)) {
        // Not an ASSERT: those return without a value and do not compile in a function that
        // returns int.
        ADD_FAILURE() << "no window titled Fretblaze; stdout: " << folder.read("stdout.txt")
                      << " error.log: " << folder.read("error.log");
        return game.waitForExit(0);
    }
    test::requestClose(server.display(), window.id);
    return game.waitForExit(kExitSeconds);
}

TEST(GameStartup, FirstStartOpensTheFirstModeAndClosingSavesAndExitsZero)
{
    PrivateXServer server(1024, 768, kNoReset);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    StartFolder folder;
    // Planted so that the check for "earlier run" below can show that a start empties the log.
    folder.write("error.log", "a line from an earlier run\n");

    const std::vector<DisplayMode> modes = modesOn(server.display());
    bool screenListed = false;
    for (const DisplayMode& mode : modes)
        screenListed = screenListed || (mode.width == 1024 && mode.height == 768);
    EXPECT_TRUE(screenListed) << "the X server's own mode is missing from the probe";
    // Fatal, since front() on an empty list is undefined.
    ASSERT_FALSE(selectableModes(modes).empty());
    const DisplayMode first = selectableModes(modes).front();

    WindowInfo window;
    EXPECT_EQ(runUntilClosed(folder, server, window), 0) << folder.read("error.log");
    EXPECT_EQ(window.width, first.width);
    EXPECT_EQ(window.height, first.height);
    EXPECT_EQ(folder.read("stdout.txt").find("video mode not available"), std::string::npos);
    EXPECT_NE(folder.read("stdout.txt").find("Couldn't load settings.\n"), std::string::npos);

    std::ifstream log(folder.path("error.log"));
    EXPECT_TRUE(log.good()) << "error.log is made at every start";
    EXPECT_EQ(folder.read("error.log").find("earlier run"), std::string::npos);

    ASSERT_FALSE(folder.read("config.xml").empty()) << "config.xml is written on close";
    const GameSettings stored = loadStored(folder);
    EXPECT_EQ(stored.videoMode, 0);
    EXPECT_STREQ(stored.playerName, "New_Player");
    EXPECT_FLOAT_EQ(stored.volume, 1.0f);
}

TEST(GameStartup, AStoredModeOutsideTheListOpens640x480)
{
    PrivateXServer server(1024, 768, kNoReset);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    // One index below the list and one beyond it, each with a new folder so that the first run's
    // files cannot satisfy the second run's checks.
    for (int stored : {-1, 57}) {
        StartFolder folder;
        storeVideoMode(folder, stored);
        WindowInfo window;
        EXPECT_EQ(runUntilClosed(folder, server, window), 0) << stored;
        EXPECT_EQ(window.width, 640) << stored;
        EXPECT_EQ(window.height, 480) << stored;
        EXPECT_NE(folder.read("stdout.txt").find("video mode not available\n"), std::string::npos)
            << stored;
        EXPECT_EQ(loadStored(folder).videoMode, stored) << "the stored index is kept as read";
    }
}

TEST(GameStartup, WithoutOpenGLTheSoftwareRendererOpensTheWindow)
{
    // Without the GLX extension the server offers no OpenGL context. The window must still have
    // the full 800x600.
    PrivateXServer server(800, 600, std::string(kNoReset) + " -extension GLX");
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    StartFolder folder;
    WindowInfo window;
    EXPECT_EQ(runUntilClosed(folder, server, window), 0) << folder.read("error.log");
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
}

TEST(GameStartup, WithoutASoundDeviceItLogsTheFailureAndGoesOn)
{
    PrivateXServer server(800, 600, kNoReset);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    StartFolder folder;
    WindowInfo window;
    EXPECT_EQ(runUntilClosed(folder, server, window, {{"ALSOFT_DRIVERS", "no-such-driver"}}), 0);
    const std::string log = folder.read("error.log");
    // rfind from position 0 can match only there, so the failure has to be the first text in the
    // log.
    EXPECT_EQ(log.rfind("FMOD error! (", 0), 0u) << log;
    EXPECT_FALSE(folder.read("config.xml").empty());
}

// The counterpart of the test before: OpenAL Soft's null driver is a working device that plays
// nothing, so the failure line must not appear.
TEST(GameStartup, WithTheNullSoundDeviceNoSoundFailureIsLogged)
{
    PrivateXServer server(800, 600, kNoReset);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    StartFolder folder;
    WindowInfo window;
    EXPECT_EQ(runUntilClosed(folder, server, window, {{"ALSOFT_DRIVERS", "null"}}), 0);
    EXPECT_EQ(folder.read("error.log").find("FMOD error!"), std::string::npos)
        << folder.read("error.log");
}

TEST(GameStartup, WithoutAnyDisplayItSaysWhyAndFails)
{
    StartFolder folder;
    GameProcess game(folder, ":4711");
    const int code = game.waitForExit(kExitSeconds);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1) << "the game must end by itself";
    EXPECT_NE(folder.read("error.log").find("Could not create the game window"), std::string::npos);
    EXPECT_NE(folder.read("stderr.txt").find("Could not create the game window"),
              std::string::npos);
}

} // namespace
} // namespace fbz
