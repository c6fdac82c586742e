#pragma once

#include "platform/display/display_modes.h"

#include <vector>

namespace fbz
{

// Size and colour depth of the window, and whether the stored mode index was usable.
struct WindowMode {
    DisplayMode mode;
    bool available;
};

// The mode at index among the selectable ones; 640x480 at 16 bits when index is outside.
WindowMode chooseWindowMode(const std::vector<DisplayMode>& modes, int index);

} // namespace fbz
