/*
 * Checks the list of display modes against private X servers of a known screen size, so the result
 * does not depend on the machine's own display. Each probe runs through a helper that switches
 * DISPLAY for the length of the call. Covered are the direct query, the probe through an engine
 * device, and a display that cannot be opened.
 */
#include "x_server.h"

#include "platform/display/display_modes.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace fbz
{
namespace
{

// Runs probe with DISPLAY pointing at display, then restores DISPLAY.
template <class Probe> std::vector<DisplayMode> onDisplay(const std::string& display, Probe probe)
{
    const char* previous = std::getenv("DISPLAY");
    // The value is copied because setenv may invalidate the pointer from getenv. The null check is
    // kept for later, since an unset variable must be unset again and not become an empty one.
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", display.c_str(), 1);
    std::vector<DisplayMode> modes = probe();
    if (previous != nullptr)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
    return modes;
}

bool listed(const std::vector<DisplayMode>& modes, int width, int height)
{
    return std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& mode) {
        return mode.width == width && mode.height == height && mode.depth == 24;
    });
}

TEST(DisplayModes, TheXServerListsTheScreensOwnMode)
{
    test::PrivateXServer server(1152, 864);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    const std::vector<DisplayMode> modes = onDisplay(server.display(), xrandrDisplayModes);
    EXPECT_TRUE(listed(modes, 1152, 864)) << modes.size() << " modes";
    EXPECT_TRUE(std::is_sorted(modes.begin(), modes.end(), [](auto& a, auto& b) {
        return a.width < b.width || (a.width == b.width && a.height < b.height);
    }));
}

TEST(DisplayModes, AProbeDeviceWithoutEngineModesFallsBackToTheXServer)
{
    test::PrivateXServer server(1152, 864);
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    irr::s32 engineCount = 0;
    const std::vector<DisplayMode> modes = onDisplay(server.display(), [&engineCount] {
        irr::IrrlichtDevice* probe = irr::createDevice(irr::video::EDT_NULL);
        std::vector<DisplayMode> found = probeDisplayModes(probe);
        // The engine's count is read before drop releases the device that owns the list.
        engineCount = probe->getVideoModeList()->getVideoModeCount();
        probe->drop();
        return found;
    });
    // Which source applies depends on the engine: with modes of its own, the probe must return
    // just as many; with none, the X server's screen mode must appear.
    if (engineCount > 0)
        EXPECT_EQ(modes.size(), std::size_t(engineCount));
    else
        EXPECT_TRUE(listed(modes, 1152, 864)) << modes.size() << " modes";
}

TEST(DisplayModes, NoDisplayMeansNoModes)
{
    EXPECT_TRUE(onDisplay(":4711", xrandrDisplayModes).empty());
}

} // namespace
} // namespace fbz
