/*
 * Checks the two calculations that decide where things go: the sideways place of each lane, and
 * the part of the window each highway and its HUD get. placeHighways returns the local player's
 * placement first and then one for each other player, and needs no engine device. Exact rectangles
 * fix the rules of each layout; the last test sweeps window sizes and player counts to see that no
 * view leaves the screen or covers another.
 */
#include "gameplay/highway_layout.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using Rect = irr::core::rect<irr::s32>;

TEST(HighwayLanes, FretsLieFifteenApartAndMirrorForLeftHanders)
{
    const float rightHanded[] = {-30, -15, 0, 15, 30};
    for (int fret = 0; fret < 5; ++fret) {
        EXPECT_EQ(laneX(fret, false), rightHanded[fret]);
        EXPECT_EQ(laneX(fret, true), -rightHanded[fret]);
    }
}

TEST(HighwayPlacement, AloneOrDisabledTheLocalHighwayFillsTheScreen)
{
    for (auto [others, layout] :
         {std::pair{0, HighwayLayout::Splitscreen}, std::pair{0, HighwayLayout::PiP},
          std::pair{3, HighwayLayout::Disabled}}) {
        const auto placements = placeHighways(others, 800, 600, layout);
        // Even when disabled the other players keep their entries, so an index stays valid for
        // each of them.
        ASSERT_EQ(placements.size(), static_cast<std::size_t>(others) + 1);
        EXPECT_EQ(placements[0].view, Rect(0, 0, 800, 600));
        EXPECT_EQ(placements[0].hud, Rect(0, 0, 800, 600));
        EXPECT_TRUE(placements[0].hudLeft);
    }
}

TEST(HighwayPlacement, SplitscreenWithTwoOthersPutsTheLocalPlayerBottomLeft)
{
    const auto p = placeHighways(2, 800, 601, HighwayLayout::Splitscreen);
    // 2 columns x 2 rows of 400 x 300; the odd pixel row goes to the top.
    EXPECT_EQ(p[0].view, Rect(0, 301, 400, 601));
    EXPECT_EQ(p[1].view, Rect(0, 1, 400, 301));
    EXPECT_EQ(p[2].view, Rect(400, 1, 800, 301));
    for (const auto& placement : p) {
        EXPECT_EQ(placement.hud, placement.view);
        EXPECT_TRUE(placement.hudLeft);
    }
}

TEST(HighwayPlacement, SplitscreenWithOneOtherSharesTheScreenHudsAtBothEdges)
{
    const auto p = placeHighways(1, 1280, 1024, HighwayLayout::Splitscreen);
    EXPECT_EQ(p[0].view, Rect(0, 0, 640, 1024));
    EXPECT_EQ(p[1].view, Rect(640, 0, 1280, 1024));
    // With two highways side by side the HUDs share the whole screen and take opposite edges,
    // unlike the grid for two others, where each HUD stays in its own view.
    EXPECT_EQ(p[0].hud, Rect(0, 0, 1280, 1024));
    EXPECT_EQ(p[1].hud, Rect(0, 0, 1280, 1024));
    EXPECT_TRUE(p[0].hudLeft);
    EXPECT_FALSE(p[1].hudLeft);
}

TEST(HighwayPlacement, SplitscreenCentresTheLocalPlayerInTheBottomRow)
{
    struct Case {
        int others;
        Rect local;
    } cases[] = {
        {3, Rect(0, 300, 400, 600)},    // 2 x 2
        {5, Rect(266, 300, 532, 600)},  // 3 x 2, middle column
        {13, Rect(200, 450, 400, 600)}, // 4 x 4, second column
    };
    // In the 3 x 2 grid a column is 800 / 3 = 266 wide, so the middle one spans 266 to 532. With
    // an even number of columns the local player takes the one left of the middle.
    for (const Case& c : cases)
        EXPECT_EQ(placeHighways(c.others, 800, 600, HighwayLayout::Splitscreen)[0].view, c.local)
            << c.others << " others";
}

TEST(HighwayPlacement, PictureInPictureKeepsTheLocalHighwayInTheLowerMiddle)
{
    const auto p = placeHighways(1, 800, 600, HighwayLayout::PiP);
    // Cells are 200 x 150, a quarter of the screen each way, and the local highway takes two by
    // two.
    EXPECT_EQ(p[0].view, Rect(200, 300, 600, 600));
    EXPECT_EQ(p[1].view, Rect(0, 450, 200, 600));
    const auto four = placeHighways(4, 800, 600, HighwayLayout::PiP);
    EXPECT_EQ(four[2].view, Rect(600, 450, 800, 600)) << "the lower rows skip the middle";
    EXPECT_EQ(four[3].view, Rect(0, 300, 200, 450));
    EXPECT_EQ(four[4].view, Rect(600, 300, 800, 450));
}

TEST(HighwayPlacement, PictureInPictureHalvesTheCellsBeyondTwelveOthers)
{
    // A 4 x 4 grid less the 4 cells under the local highway holds 12 others. The 13th needs 8 x 8,
    // with 64 - 16 = 48 free cells, and the 49th needs 16 x 16: 1600 / 16 = 100.
    EXPECT_EQ(placeHighways(12, 800, 600, HighwayLayout::PiP)[12].view.getWidth(), 200);
    const auto p = placeHighways(13, 800, 600, HighwayLayout::PiP);
    EXPECT_EQ(p[1].view, Rect(0, 525, 100, 600));
    EXPECT_EQ(p[13].view.getSize(), (irr::core::dimension2d<irr::s32>(100, 75)));
    EXPECT_EQ(placeHighways(49, 1600, 1200, HighwayLayout::PiP)[49].view.getWidth(), 100);
}

TEST(HighwayPlacement, ViewportsStayOnScreenAndNeverOverlap)
{
    for (HighwayLayout layout : {HighwayLayout::Splitscreen, HighwayLayout::PiP}) {
        for (auto [width, height] : {std::pair{640, 480}, std::pair{800, 600},
                                     std::pair{1280, 1024}, std::pair{1600, 1200}}) {
            // 12, 13, 48 and 49 stand on both sides of the picture-in-picture grid's steps.
            for (int others : {1, 2, 3, 5, 12, 13, 48, 49}) {
                const auto p = placeHighways(others, width, height, layout);
                const Rect screen(0, 0, width, height);
                for (std::size_t i = 0; i < p.size(); ++i) {
                    SCOPED_TRACE(::testing::Message()
                                 << "layout " << static_cast<int>(layout) << " " << width << "x"
                                 << height << " others " << others << " highway " << i);
                    EXPECT_FALSE(p[i].view.getArea() <= 0);
                    EXPECT_TRUE(screen.isRectCollided(p[i].view));
                    EXPECT_GE(p[i].view.UpperLeftCorner.X, 0);
                    EXPECT_GE(p[i].view.UpperLeftCorner.Y, 0);
                    EXPECT_LE(p[i].view.LowerRightCorner.X, width);
                    EXPECT_LE(p[i].view.LowerRightCorner.Y, height);
                    // isRectCollided is false for rectangles that only share an edge, so
                    // neighbouring cells pass.
                    for (std::size_t j = i + 1; j < p.size(); ++j)
                        EXPECT_FALSE(p[i].view.isRectCollided(p[j].view)) << "and " << j;
                }
            }
        }
    }
}

} // namespace
} // namespace fbz
