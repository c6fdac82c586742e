#include "gameplay/highway_layout.h"

#include <algorithm>
#include <cmath>

namespace fbz
{

using Rect = irr::core::rect<irr::s32>;

float laneX(int fret, bool lefthanded)
{
    const float x = kLaneSpacing * static_cast<float>(fret) - 2.0f * kLaneSpacing;
    return lefthanded ? -x : x;
}

namespace
{

// Square-ish grid with the local highway in the middle of the bottom row; the others fill the
// remaining cells row by row from the top.
void placeSplitscreen(std::vector<HighwayPlacement>& placements, int width, int height)
{
    const int players = static_cast<int>(placements.size());
    const int r = static_cast<int>(std::sqrt(static_cast<double>(players)));
    const int cols = r + (r * r < players ? 1 : 0);
    const int rows = r + (cols * r < players ? 1 : 0);
    const int cw = width / cols;
    const int ch = height / rows;
    const int extra = height - ch * rows;
    const int localCol = static_cast<int>(cols * 0.5 + 0.5) - 1;
    auto cell = [&](int col, int row) {
        return Rect(col * cw, row * ch + extra, (col + 1) * cw, (row + 1) * ch + extra);
    };
    placements[0].view = cell(localCol, rows - 1);
    int next = 1;
    for (int row = 0; row < rows && next < players; ++row) {
        for (int col = 0; col < cols && next < players; ++col) {
            if (row == rows - 1 && col == localCol)
                continue;
            placements[next++].view = cell(col, row);
        }
    }
    for (HighwayPlacement& placement : placements)
        placement.hud = placement.view;
    // Two players: both score displays use the whole screen, one at each edge.
    if (players == 2) {
        placements[0].hud = placements[1].hud = Rect(0, 0, width, height);
        placements[1].hudLeft = false;
    }
}

// The local highway in the lower middle; the others in small cells from the bottom-left
// corner, around it and then above it.
void placePictureInPicture(std::vector<HighwayPlacement>& placements, int width, int height)
{
    const int quarter = width / 4;
    placements[0].view = Rect(quarter, height / 2, 3 * quarter, height);
    placements[0].hud = placements[0].view;
    const int others = static_cast<int>(placements.size()) - 1;
    int cw = width / 4;
    int ch = height / 4;
    for (long threshold = 12; others > threshold; threshold *= 4) {
        cw /= 2;
        ch /= 2;
    }
    int x = 0;
    int y = height - ch;
    for (int i = 1; i <= others; ++i) {
        placements[i].view = Rect(x, y, x + cw, y + ch);
        placements[i].hud = placements[i].view;
        if (x + 2 * cw > width) {
            x = 0;
            y -= ch;
        } else {
            x += cw;
            const bool lowerHalf = y >= height / 2;
            if (lowerHalf && x >= quarter && x < 3 * quarter)
                x = 3 * quarter;
        }
    }
}

} // namespace

std::vector<HighwayPlacement> placeHighways(int others, int width, int height, HighwayLayout layout)
{
    const Rect screen(0, 0, width, height);
    std::vector<HighwayPlacement> placements(static_cast<std::size_t>(std::max(others, 0)) + 1,
                                             HighwayPlacement{screen, screen, true});
    if (others <= 0 || layout == HighwayLayout::Disabled)
        return placements;
    if (layout == HighwayLayout::Splitscreen)
        placeSplitscreen(placements, width, height);
    else
        placePictureInPicture(placements, width, height);
    return placements;
}

} // namespace fbz
