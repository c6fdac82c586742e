#pragma once
// Where the calibration screen's parts lie: a panel centred on a screen of W x H pixels, its
// step's title and instructions at the top; the clicks, the strums' scale and the proposal of
// the audio step, or the flashing mark, the value and its two buttons of the video step, in
// the middle; the step's buttons at the bottom, Cancel and Apply on the right.
#include <irrlicht.h>

namespace fbz
{

// Buttons of the calibration screen; the menu takes Apply's click.
constexpr irr::s32 kCalibrationStartId = 80;
constexpr irr::s32 kCalibrationNextId = 81;
constexpr irr::s32 kCalibrationEarlierId = 82;
constexpr irr::s32 kCalibrationLaterId = 83;
constexpr irr::s32 kCalibrationCancelId = 84;
constexpr irr::s32 kCalibrationApplyId = 85;

struct CalibrationLayout {
    irr::core::recti panel; // in the screen
    // The rest in the panel.
    irr::core::recti title;
    irr::core::recti instructions;
    irr::core::recti clicks; // a mark per click of the track, the count-in first
    irr::core::recti scale;  // the strums' offsets from their clicks, early left
    irr::core::recti scaleEarly;
    irr::core::recti scaleLate;
    irr::core::recti proposal;
    irr::core::recti flash; // the mark that flashes with the clicks
    irr::core::recti videoValue;
    irr::core::recti earlierButton;
    irr::core::recti laterButton;
    irr::core::recti startButton; // "Start", then "Again"
    irr::core::recti nextButton;
    irr::core::recti cancelButton;
    irr::core::recti applyButton;
};

CalibrationLayout calibrationLayout(irr::s32 screenWidth, irr::s32 screenHeight);

} // namespace fbz
