/*
 * Gathers the screen's modes as plain width, height and depth records, asking the engine first and
 * XRandR when that yields nothing. A separate filter then drops the narrow ones. It keeps the
 * order of its input, so an index into its result stays meaningful while the probed list is the
 * same.
 */
#include "platform/display/display_modes.h"

#include <irrlicht.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <tuple>

namespace fbz
{
namespace
{

bool modeBefore(const DisplayMode& a, const DisplayMode& b)
{
    // Width decides first, then height, then depth: 800x600 sorts before 1024x600, which sorts
    // before 1024x768.
    return std::tie(a.width, a.height, a.depth) < std::tie(b.width, b.height, b.depth);
}

bool sameMode(const DisplayMode& a, const DisplayMode& b)
{
    return a.width == b.width && a.height == b.height && a.depth == b.depth;
}

std::vector<DisplayMode> engineDisplayModes(irr::IrrlichtDevice* device)
{
    std::vector<DisplayMode> modes;
    // A null device or a missing list gives an empty result, which sends probeDisplayModes to
    // XRandR.
    irr::video::IVideoModeList* list = device != nullptr ? device->getVideoModeList() : nullptr;
    if (list == nullptr)
        return modes;
    for (irr::s32 i = 0; i < list->getVideoModeCount(); ++i) {
        const irr::core::dimension2d<irr::u32> size = list->getVideoModeResolution(i);
        modes.push_back({static_cast<std::int32_t>(size.Width),
                         static_cast<std::int32_t>(size.Height), list->getVideoModeDepth(i)});
    }
    return modes;
}

std::vector<DisplayMode> xrandrModesOf(Display* display)
{
    std::vector<DisplayMode> modes;
    int eventBase = 0;
    int errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        const int screen = DefaultScreen(display);
        const int depth = DefaultDepth(display, screen);
        int count = 0;
        // The returned array belongs to Xlib's data for this connection, so it is copied and not
        // freed.
        XRRScreenSize* sizes = XRRSizes(display, screen, &count);
        for (int i = 0; sizes != nullptr && i < count; ++i)
            modes.push_back({sizes[i].width, sizes[i].height, depth});
    }
    std::sort(modes.begin(), modes.end(), modeBefore);
    // unique removes only neighbouring duplicates, so it relies on the sort just before it.
    modes.erase(std::unique(modes.begin(), modes.end(), sameMode), modes.end());
    return modes;
}

} // namespace

DisplayServerHold::DisplayServerHold() : connection(XOpenDisplay(nullptr)) {}

DisplayServerHold::~DisplayServerHold()
{
    // The connection is null when no display could be opened, and XCloseDisplay must not be given
    // null.
    if (connection != nullptr)
        XCloseDisplay(static_cast<Display*>(connection));
}

std::vector<DisplayMode> xrandrDisplayModes()
{
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    std::vector<DisplayMode> modes = xrandrModesOf(display);
    XCloseDisplay(display);
    return modes;
}

std::vector<DisplayMode> selectableModes(const std::vector<DisplayMode>& modes)
{
    std::vector<DisplayMode> selectable;
    for (const DisplayMode& mode : modes) {
        // The limit is inclusive, and dropping modes shifts indices: from widths 320, 640 and 800,
        // index 0 of the result is 640.
        if (mode.width >= kMinimumModeWidth)
            selectable.push_back(mode);
    }
    return selectable;
}

std::vector<DisplayMode> probeDisplayModes(irr::IrrlichtDevice* device)
{
    // Held across the engine's query, whose own connection closes before ours opens.
    const DisplayServerHold hold;
    std::vector<DisplayMode> modes = engineDisplayModes(device);
    if (modes.empty())
        modes = xrandrDisplayModes();
    return modes;
}

} // namespace fbz
