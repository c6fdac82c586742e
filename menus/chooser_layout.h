#pragma once
// The song chooser's size at construction and the ids of its controls. The main menu then
// gives it the height of the screen; the anchored controls follow.
#include <irrlicht.h>

namespace fbz
{

constexpr irr::s32 kChooserWidth = 350;
constexpr irr::s32 kChooserHeight = 250;
constexpr irr::s32 kDirectoryListId = 50;
constexpr irr::s32 kLevelBoxId = 51;
constexpr irr::s32 kSongRatingBoxId = 52;
constexpr irr::s32 kGamePlayRatingBoxId = 53;
// The close button sits this far below the top and left of the right edge, in pixels.
constexpr irr::s32 kCloseButtonTop = 3;
constexpr irr::s32 kCloseButtonMargin = 4;
constexpr irr::s32 kFallbackWindowButtonWidth = 15;
constexpr int kHighestRating = 10;

// The right-hand column (at construction, 350 x 250): a label over each box, wide enough for
// "Very Easy" and "Instrument: " in the menus' font.
struct ChooserColumnRow {
    irr::core::recti label;
    irr::core::recti box;
};
constexpr irr::s32 kColumnLeft = 240;
constexpr irr::s32 kColumnRight = 340;
const ChooserColumnRow kLevelRow{{kColumnLeft, 57, kColumnRight, 74},
                                 {kColumnLeft, 75, kColumnRight, 95}};
const ChooserColumnRow kInstrumentRow{{kColumnLeft, 97, kColumnRight, 114},
                                      {kColumnLeft, 115, kColumnRight, 135}};
const ChooserColumnRow kSongRatingRow{{kColumnLeft, 137, kColumnRight, 154},
                                      {kColumnLeft, 155, kColumnRight, 175}};
const ChooserColumnRow kGamePlayRatingRow{{kColumnLeft, 177, kColumnRight, 194},
                                          {kColumnLeft, 195, kColumnRight, 215}};
// The high scores, from below the rating boxes down to kInfoTextGap above the Mute button.
const irr::core::recti kInfoText(kColumnLeft, 220, kColumnRight, 350);
constexpr irr::s32 kInfoTextGap = 5;
// The folders, left of the column, under the path of the folder they list; both grow with the
// dialog.
const irr::core::recti kDirectoryList(10, 55, kColumnLeft - 10, 230);
// OK at the top of the column, Practice left of it, Mute at the column's foot.
const irr::core::recti kOkButton(270, 30, kColumnRight, 50);
const irr::core::recti kPracticeButton(195, 30, 265, 50);
const irr::core::recti kPathText(10, 30, 190, 50);
const irr::core::recti kMuteButton(270, 210, kColumnRight, 230);

// The text after the last '/', or after the last '\' when there is none; the whole path
// when it has neither. The chooser's caption names a song by it.
irr::io::path lastPathComponent(const irr::io::path& path);

// The close button in the title bar at the chooser's width at construction, square at the
// skin's window button width.
irr::core::recti chooserCloseButton(const irr::gui::IGUISkin* skin);

} // namespace fbz
