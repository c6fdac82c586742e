/*
 * Looks a stored index up in the list selectableModes returns, not in the raw modes, and marks the
 * fixed fallback as unavailable when the index misses.
 */
#include "shell/window_mode.h"

namespace fbz
{
namespace
{

constexpr DisplayMode kFallbackMode = {640, 480, 16};

} // namespace

WindowMode chooseWindowMode(const std::vector<DisplayMode>& modes, int index)
{
    const std::vector<DisplayMode> selectable = selectableModes(modes);
    if (index < 0 || static_cast<std::size_t>(index) >= selectable.size())
        return {kFallbackMode, false};
    return {selectable[static_cast<std::size_t>(index)], true};
}

} // namespace fbz
