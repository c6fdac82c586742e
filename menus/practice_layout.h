#pragma once
// The song chooser's practice panel: where its controls stand, relative to the panel, which
// stands over the chooser's folder list at kPracticePanel.
#include "charts/section_markers.h"

#include <irrlicht.h>

namespace fbz
{

const irr::core::recti kPracticePanel(10, 55, 340, 300); // in the chooser
const irr::core::recti kPracticeSectionLabel(10, 28, 300, 44);
const irr::core::recti kPracticeSectionList(10, 46, 300, 166);
const irr::core::recti kPracticeSpeedLabel(10, 172, 300, 188);
// The speed buttons, one per kPracticeSpeedPercent, left to right from here.
constexpr irr::s32 kPracticeSpeedLeft = 10;
constexpr irr::s32 kPracticeSpeedTop = 190;
constexpr irr::s32 kPracticeSpeedWidth = 54;
constexpr irr::s32 kPracticeSpeedGap = 5;
constexpr irr::s32 kPracticeSpeedHeight = 20;
const irr::core::recti kPracticeStart(160, 218, 228, 238);
const irr::core::recti kPracticeCancel(232, 218, 300, 238);

inline irr::core::recti practiceSpeedButton(int index)
{
    const irr::s32 left = kPracticeSpeedLeft + index * (kPracticeSpeedWidth + kPracticeSpeedGap);
    return {left, kPracticeSpeedTop, left + kPracticeSpeedWidth,
            kPracticeSpeedTop + kPracticeSpeedHeight};
}

} // namespace fbz
