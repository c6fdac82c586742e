#pragma once

#include <cstdint>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

namespace fbz
{

// One display mode: size in pixels and colour depth in bits.
struct DisplayMode {
    std::int32_t width;
    std::int32_t height;
    std::int32_t depth;
};

// Narrower modes are never offered: the game's layouts need at least this width.
constexpr std::int32_t kMinimumModeWidth = 640;

// The modes the game offers: those at least kMinimumModeWidth wide, in the display's order.
// A stored video mode is an index into this list (the window and the menu's resolution list
// both use it).
std::vector<DisplayMode> selectableModes(const std::vector<DisplayMode>& modes);

// The modes of the screen: the engine's video mode list of device (a null device will do), in
// the engine's order. The engine's Linux build lists modes only through the X VidMode
// extension, which many X servers lack; when it lists none, the X server is asked through
// XRandR, so the resolution list and the stored mode index mean the same on every display.
std::vector<DisplayMode> probeDisplayModes(irr::IrrlichtDevice* device);

// Keeps a connection to the X server while it lives. An X server without clients resets,
// and refuses connections while it does; a bare virtual display has no other clients, so
// start-up holds one from before the mode probe until the game's window is open.
class DisplayServerHold
{
  public:
    DisplayServerHold();
    ~DisplayServerHold();
    DisplayServerHold(const DisplayServerHold&) = delete;
    DisplayServerHold& operator=(const DisplayServerHold&) = delete;

  private:
    void* connection;
};

// The screen sizes the X server offers through XRandR at the screen's depth, ordered like the
// engine's list (by width, then height), or none when there is no display or no XRandR.
std::vector<DisplayMode> xrandrDisplayModes();

} // namespace fbz
