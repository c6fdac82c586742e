#pragma once
// Element ids of the main menu's controls and of the dialog buttons whose clicks the menu
// handles. Every other label, spin box, edit box and the button panel has id -1.
#include <irrlicht.h>

namespace fbz::menu_id
{

constexpr irr::s32 kResolution = 14;
constexpr irr::s32 kFullscreen = 15;
constexpr irr::s32 kLeftHanded = 16;
constexpr irr::s32 kShowPlayer2 = 17;
constexpr irr::s32 kMode = 67;
constexpr irr::s32 kChangeControls = 68;
constexpr irr::s32 kStart = 69;
constexpr irr::s32 kSaveSettings = 78;
constexpr irr::s32 kSingleplayer = 91;
constexpr irr::s32 kSettings = 92;
constexpr irr::s32 kAdvanced = 93; // the server list's
constexpr irr::s32 kQuit = 94;
constexpr irr::s32 kSettingsWindow = 95;
constexpr irr::s32 kMultiplayerWindow = 96;
constexpr irr::s32 kServerTable = 98; // the server list's
constexpr irr::s32 kUpdate = 99;      // the server list's
constexpr irr::s32 kMultiplayer = 100;
constexpr irr::s32 kBackground = 101;
constexpr irr::s32 kLan = 102;
// The password question of a listed server (menus/password_prompt.h).
constexpr irr::s32 kPasswordPrompt = 103;
constexpr irr::s32 kPasswordPromptBox = 104;
constexpr irr::s32 kPasswordJoin = 105;
constexpr irr::s32 kPasswordCancel = 106;
// The Settings page's button that opens the calibration screen.
constexpr irr::s32 kCalibrate = 107;

} // namespace fbz::menu_id
