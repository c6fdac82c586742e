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

// The text after the last '/', or after the last '\' when there is none; the whole path
// when it has neither. The chooser's caption names a song by it.
irr::io::path lastPathComponent(const irr::io::path& path);

// A rectangle of the given size in the middle of `parent` (at the origin without one).
irr::core::recti centredIn(const irr::gui::IGUIElement* parent, irr::s32 width, irr::s32 height);

} // namespace fbz
