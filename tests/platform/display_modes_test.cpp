/*
 * Compares the mode lists with what the X server says about its own screen, read directly through
 * Xlib. The tests that need a screen skip themselves when no display opens. The last one points
 * DISPLAY at an unreachable server and expects an empty list.
 */
#include "platform/display/display_modes.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fbz
{
namespace
{

struct ScreenSize {
    int width;
    int height;
    int depth;
};

// Returns false, with size untouched, when no X server can be reached.
bool screenSize(ScreenSize& size)
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    const int screen = DefaultScreen(display);
    size = {DisplayWidth(display, screen), DisplayHeight(display, screen),
            DefaultDepth(display, screen)};
    XCloseDisplay(display);
    return true;
}

bool listed(const std::vector<DisplayMode>& modes, const ScreenSize& size)
{
    return std::any_of(modes.begin(), modes.end(), [&size](const DisplayMode& mode) {
        return mode.width == size.width && mode.height == size.height && mode.depth == size.depth;
    });
}

TEST(DisplayModes, TheXServerListsTheScreensOwnMode)
{
    ScreenSize screen{};
    if (!screenSize(screen))
        GTEST_SKIP() << "no X display";
    const std::vector<DisplayMode> modes = xrandrDisplayModes();
    ASSERT_FALSE(modes.empty());
    EXPECT_TRUE(listed(modes, screen)) << screen.width << "x" << screen.height;
    // Ordered by width, then height: 800x600, 800x700, 1024x600. Modes that differ only in depth
    // may stand in either order.
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](auto& a, auto& b) {
        return a.width < b.width || (a.width == b.width && a.height < b.height);
    }));
}

TEST(DisplayModes, AProbeDeviceWithoutEngineModesFallsBackToTheXServer)
{
    ScreenSize screen{};
    if (!screenSize(screen))
        GTEST_SKIP() << "no X display";
    irr::IrrlichtDevice* probe = irr::createDevice(irr::video::EDT_NULL);
    ASSERT_NE(probe, nullptr);
    const irr::s32 engineCount = probe->getVideoModeList()->getVideoModeCount();
    const std::vector<DisplayMode> modes = probeDisplayModes(probe);
    // The test created the device and has to drop it. The count and the list are held by value and
    // outlive it.
    probe->drop();
    if (engineCount > 0)
        EXPECT_EQ(modes.size(), std::size_t(engineCount));
    else
        EXPECT_TRUE(listed(modes, screen));
}

TEST(DisplayModes, NoDisplayMeansNoModes)
{
    const char* previous = std::getenv("DISPLAY");
    // Copied because setenv() may invalidate the pointer that getenv() returned.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", ":4242", 1);
    const std::vector<DisplayMode> modes = xrandrDisplayModes();
    // Restored before the expectation so that later tests in this process find their display
    // again.
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EXPECT_TRUE(modes.empty());
}

} // namespace
} // namespace fbz
