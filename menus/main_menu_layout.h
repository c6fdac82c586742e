#pragma once
// Where the main menu's panel, windows and dialogs lie, in pixels. The button panel and the
// Settings window keep their place on every screen; the Multiplayer window sits at the foot
// of a screen of W x H pixels and the dialogs are placed against its edges. The rectangles
// of a window's controls are relative to that window.
#include <irrlicht.h>

namespace fbz
{

// A label and the control it names.
struct MenuRow {
    irr::core::recti label;
    irr::core::recti field;
};

// The button panel in the top left corner, its buttons one above the other.
const irr::core::recti kButtonPanel(5, 5, 155, 125);
const irr::core::recti kSingleplayerButton(5, 5, 145, 25);
const irr::core::recti kMultiplayerButton(5, 35, 145, 55);
const irr::core::recti kSettingsButton(5, 65, 145, 85);
const irr::core::recti kQuitButton(5, 95, 145, 115);

// The Settings window, right of the panel: a label column and a column of fields.
const irr::core::recti kSettingsWindow(160, 10, 400, 280);
const MenuRow kFullscreenRow{{10, 30, 100, 50}, {110, 25, 130, 45}};
const MenuRow kResolutionRow{{10, 50, 100, 60}, {110, 48, 230, 63}};
const MenuRow kVolumeRow{{10, 70, 100, 80}, {110, 68, 160, 83}};
const MenuRow kPlayerNameRow{{10, 90, 100, 100}, {110, 88, 230, 103}};
const MenuRow kLeftHandedRow{{10, 110, 100, 130}, {110, 105, 130, 125}};
const MenuRow kShowPlayer2Row{{10, 130, 120, 150}, {110, 128, 230, 143}};
const MenuRow kNeckSpeedRow{{10, 150, 100, 160}, {110, 148, 165, 163}};
const MenuRow kAudioDelayRow{{10, 170, 100, 180}, {110, 168, 165, 183}};
const MenuRow kVideoDelayRow{{10, 190, 100, 200}, {110, 188, 165, 203}};
// The unit right of each delay's spin box.
const irr::core::recti kAudioDelayUnit(170, 170, 200, 180);
const irr::core::recti kVideoDelayUnit(170, 190, 200, 200);
const irr::core::recti kChangeControlsButton(10, 210, 150, 230);
const irr::core::recti kSaveSettingsButton(10, 240, 150, 260);
// Beside "Change controls": it opens the calibration screen.
const irr::core::recti kCalibrateButton(160, 210, 230, 230);

// The controls of the Multiplayer window.
const MenuRow kModeRow{{10, 30, 70, 50}, {60, 25, 195, 45}};
const MenuRow kLanRow{{205, 30, 245, 50}, {240, 25, 260, 45}};
const MenuRow kIpRow{{10, 55, 40, 65}, {40, 50, 155, 70}};
const MenuRow kPortRow{{160, 55, 235, 65}, {200, 50, 260, 70}};
const MenuRow kServerNameRow{{10, 80, 70, 100}, {60, 75, 260, 95}};
const MenuRow kPasswordRow{{10, 105, 80, 120}, {80, 100, 260, 120}};
const MenuRow kMaxPlayersRow{{10, 130, 100, 145}, {100, 125, 140, 145}};
const irr::core::recti kMultiplayerStartButton(190, 130, 260, 150);

// What moves with the screen.
struct MainMenuLayout {
    irr::core::recti multiplayerWindow; // at the foot of the screen, on the left
    irr::core::recti serverList;        // in the middle
    irr::core::recti songChooser;       // along the right edge, the screen's height
    irr::core::recti controlsDialog;    // left of the song chooser
};

MainMenuLayout mainMenuLayout(irr::s32 width, irr::s32 height);

} // namespace fbz
