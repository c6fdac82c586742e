/*
 * Computes the calibration screen's rectangles from the screen's size alone and keeps no state.
 * The panel is placed in the screen; the other rectangles are relative to the panel's own corner,
 * so they hold wherever it lies. The width adapts to the screen while the height is fixed, so
 * horizontal positions are derived from the width.
 */
#include "menus/calibration_layout.h"

#include "menus/dialog_frame.h"

#include <algorithm>

namespace fbz
{

namespace
{

using irr::core::recti;

constexpr irr::s32 kMaxPanelWidth = 560;
constexpr irr::s32 kPanelHeight = 380;
constexpr irr::s32 kScreenMargin = 20;
constexpr irr::s32 kInset = 24;
constexpr irr::s32 kButtonWidth = 100;
constexpr irr::s32 kButtonHeight = 24;
constexpr irr::s32 kButtonGap = 10;
constexpr irr::s32 kFlashSize = 90;
constexpr irr::s32 kScaleLabelWidth = 60;

} // namespace

CalibrationLayout calibrationLayout(irr::s32 screenWidth, irr::s32 screenHeight)
{
    CalibrationLayout layout;
    // A 500 pixel wide screen gives 500 - 2 * 20 = 460; from 600 pixels up the panel stays 560
    // wide.
    const irr::s32 width = std::min(kMaxPanelWidth, screenWidth - 2 * kScreenMargin);
    const irr::s32 right = width - kInset;
    const irr::s32 middle = width / 2;

    layout.title = recti(kInset, 34, right, 64);
    layout.instructions = recti(kInset, 72, right, 124);

    layout.clicks = recti(kInset, 136, right, 160);
    layout.scale = recti(kInset, 176, right, 216);
    layout.scaleEarly = recti(kInset, 220, kInset + kScaleLabelWidth, 236);
    layout.scaleLate = recti(right - kScaleLabelWidth, 220, right, 236);
    layout.proposal = recti(kInset, 250, right, 282);

    // The video step reuses the middle of the panel: the mark covers 136 to 226, over the clicks
    // and the scale, so the two steps' parts must not be shown together.
    layout.flash = recti(middle - kFlashSize / 2, 136, middle + kFlashSize / 2, 136 + kFlashSize);
    layout.videoValue = recti(kInset, 240, right, 272);
    layout.earlierButton = recti(middle - kButtonGap / 2 - kButtonWidth, 284,
                                 middle - kButtonGap / 2, 284 + kButtonHeight);
    layout.laterButton = recti(middle + kButtonGap / 2, 284, middle + kButtonGap / 2 + kButtonWidth,
                               284 + kButtonHeight);

    // The button row starts at 380 - 12 - 24 = 344.
    const irr::s32 buttonTop = kPanelHeight - 12 - kButtonHeight;
    const auto button = [buttonTop](irr::s32 left) {
        return recti(left, buttonTop, left + kButtonWidth, buttonTop + kButtonHeight);
    };
    layout.startButton = button(kInset);
    layout.nextButton = button(kInset + kButtonWidth + kButtonGap);
    layout.applyButton = button(right - kButtonWidth);
    layout.cancelButton = button(right - 2 * kButtonWidth - kButtonGap);

    layout.panel = centredRect(screenWidth, screenHeight, width, kPanelHeight);
    return layout;
}

} // namespace fbz
