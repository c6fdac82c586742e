/*
 * Checks how a stored index picks a window mode from the display's list, and the 640x480 fallback
 * at 16 bits when it picks none.
 */
#include "shell/window_mode.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

struct ModeCase {
    int index;
    DisplayMode expected;
    bool available;
};

TEST(WindowMode, OnlyModesAtLeast640WideCountForTheStoredIndex)
{
    // The widths 320, 512 and 639 drop out, so the index counts 800, 1024 and 640 as 0, 1 and 2 in
    // their listed order. Index 3 would fit the full list but is already past the filtered one.
    const std::vector<DisplayMode> modes = {{320, 240, 16},  {800, 600, 24}, {512, 384, 24},
                                            {1024, 768, 24}, {639, 480, 24}, {640, 480, 32}};
    const ModeCase cases[] = {
        {0, {800, 600, 24}, true},  {1, {1024, 768, 24}, true},  {2, {640, 480, 32}, true},
        {3, {640, 480, 16}, false}, {-1, {640, 480, 16}, false}, {1000, {640, 480, 16}, false},
    };
    for (const ModeCase& test : cases) {
        const WindowMode chosen = chooseWindowMode(modes, test.index);
        EXPECT_EQ(chosen.available, test.available) << test.index;
        EXPECT_EQ(chosen.mode.width, test.expected.width) << test.index;
        EXPECT_EQ(chosen.mode.height, test.expected.height) << test.index;
        EXPECT_EQ(chosen.mode.depth, test.expected.depth) << test.index;
    }
}

TEST(WindowMode, NoModesMeans640x480At16Bits)
{
    const WindowMode chosen = chooseWindowMode({}, 0);
    EXPECT_FALSE(chosen.available);
    EXPECT_EQ(chosen.mode.width, 640);
    EXPECT_EQ(chosen.mode.height, 480);
    EXPECT_EQ(chosen.mode.depth, 16);
}

} // namespace
} // namespace fbz
