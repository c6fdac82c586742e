#pragma once

#include "shell/window_mode.h"

#include <irrlicht.h>

namespace fbz
{

// The device used only to ask for the working directory and the display modes: null
// driver, 640x480, 16 bits, windowed, no stencil buffer, no vsync, no receiver.
irr::IrrlichtDevice* createProbeDevice();

// Closes the probe device, lets it handle its close and drops it.
void closeProbeDevice(irr::IrrlichtDevice* probe);

// Creation parameters of the game's window for the chosen mode and the display settings.
irr::SIrrlichtCreationParameters windowParameters(const WindowMode& mode, bool fullscreen,
                                                  bool vsync);

// The window and its device: OpenGL, else the software renderer. Returns nullptr when
// neither can be created.
irr::IrrlichtDevice* createWindowDevice(irr::SIrrlichtCreationParameters parameters);

// "Loading..." centred in the window, drawn in exactly one frame and removed again; the
// frame stays on screen while start-up goes on.
void showLoadingNotice(irr::IrrlichtDevice* device);

} // namespace fbz
