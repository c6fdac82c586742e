/*
 * Lays the results panel out from top to bottom with a running y, each block moving it past its
 * own height and a gap. The panel's height is known only after the last block, so the buttons,
 * which hang from the bottom edge, and the centred panel come last. Apart from the panel itself,
 * the rectangles are relative to the panel's corner.
 */
#include "menus/results_layout.h"

#include "menus/dialog_frame.h"

#include <algorithm>

namespace fbz
{

namespace
{

using irr::core::recti;

constexpr irr::s32 kMaxPanelWidth = 640;
constexpr irr::s32 kScreenMargin = 20;
constexpr irr::s32 kInset = 24;
constexpr irr::s32 kFiguresHeight = 100;
constexpr irr::s32 kFigureRows = 5;
constexpr irr::s32 kStripHeight = 64;
constexpr irr::s32 kButtonWidth = 120;
constexpr irr::s32 kAdjustButtonWidth = 220;
constexpr irr::s32 kButtonHeight = 24;
constexpr irr::s32 kBottomRoom = 52; // Continue and the space above it
// Each ranking column's left edge in hundredths of the ranking's width.
constexpr irr::s32 kRankingColumnShare[kRankingColumnCount] = {0, 14, 44, 62, 78, 90};

} // namespace

ResultsLayout resultsLayout(irr::s32 screenWidth, irr::s32 screenHeight, std::size_t rankingRows,
                            bool bandTotal)
{
    ResultsLayout layout;
    // A screen 1024 wide gives the full 640, so inner is 592 and half 296; one 600 wide gives 560.
    const irr::s32 width = std::min(kMaxPanelWidth, screenWidth - 2 * kScreenMargin);
    const irr::s32 inner = width - 2 * kInset;
    const irr::s32 half = inner / 2;

    irr::s32 y = 34;
    layout.title = recti(kInset, y, width - kInset, y + 30);
    y += 32;
    layout.subtitle = recti(kInset, y, width - kInset, y + 18);
    y += 30;
    layout.scoreLabel = recti(kInset, y, kInset + half, y + 16);
    layout.score = recti(kInset, y + 18, kInset + half, y + 50);
    layout.bestNote = recti(kInset, y + 56, kInset + half, y + 76);
    layout.figures = recti(kInset + half + 10, y, width - kInset, y + kFiguresHeight);
    layout.figureRowHeight = kFiguresHeight / kFigureRows;
    y += kFiguresHeight + 12;
    layout.stripLabel = recti(kInset, y, width - kInset, y + 16);
    y += 20;
    layout.strip = recti(kInset, y, width - kInset, y + kStripHeight);
    y += kStripHeight + 4;
    layout.stripStart = recti(kInset, y, kInset + half, y + 16);
    layout.stripEnd = recti(kInset + half, y, width - kInset, y + 16);
    y += 24;
    layout.timing = recti(kInset, y, width - kInset, y + 16);
    y += 24;
    // Without player rows the ranking takes no height, whatever bandTotal says. Four players with
    // a total need six rows with the header, so 120 pixels and a gap of 8. With inner at 592, the
    // second column starts at 592 * 14 / 100 = 82; multiplying before dividing keeps the shares
    // from becoming 0.
    if (rankingRows > 0) {
        const irr::s32 rows = static_cast<irr::s32>(rankingRows) + 1 + (bandTotal ? 1 : 0);
        layout.ranking = recti(kInset, y, width - kInset, y + rows * kRankingRowHeight);
        for (std::size_t column = 0; column < kRankingColumnCount; ++column)
            layout.rankingColumns[column] = inner * kRankingColumnShare[column] / 100;
        y += rows * kRankingRowHeight + 8;
    }
    // Without a ranking y is 344 here, so the panel is 384 high and the buttons span 348 to 372, 4
    // pixels below y.
    const irr::s32 height = y + kBottomRoom - 12;
    layout.continueButton = recti(width - kInset - kButtonWidth, height - 12 - kButtonHeight,
                                  width - kInset, height - 12);
    layout.adjustButton =
        recti(kInset, height - 12 - kButtonHeight, kInset + kAdjustButtonWidth, height - 12);
    layout.panel = centredRect(screenWidth, screenHeight, width, height);
    return layout;
}

} // namespace fbz
