#include "shell/window_mode.h"

namespace fbz
{
namespace
{

constexpr int kMinimumWidth = 640;
constexpr DisplayMode kFallbackMode = {640, 480, 16};

} // namespace

std::vector<DisplayMode> selectableModes(const std::vector<DisplayMode>& modes)
{
    std::vector<DisplayMode> selectable;
    for (const DisplayMode& mode : modes) {
        if (mode.width >= kMinimumWidth)
            selectable.push_back(mode);
    }
    return selectable;
}

WindowMode chooseWindowMode(const std::vector<DisplayMode>& modes, int index)
{
    const std::vector<DisplayMode> selectable = selectableModes(modes);
    if (index < 0 || static_cast<std::size_t>(index) >= selectable.size())
        return {kFallbackMode, false};
    return {selectable[static_cast<std::size_t>(index)], true};
}

} // namespace fbz
