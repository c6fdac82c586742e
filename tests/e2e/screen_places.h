#pragma once
// Where a player clicks on a game window of 800 x 600 pixels: the centres of the menu's,
// the song chooser's and the lobby's controls, from the layouts of those windows.
#include "tools/xdriver/menu_places.h"

namespace fbz::test
{

using xdriver::kComboRowHeight;
using xdriver::kMultiplayerButton;
using xdriver::kPanelBackground;
using xdriver::kResultsCaptionColor;
using xdriver::kResultsCaptionProbe;
using xdriver::kSingleplayerButton;
using xdriver::Place;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

constexpr xdriver::ChooserPlaces kChooser = xdriver::chooserPlaces(kScreenWidth);
constexpr Place kChooserOkButton = kChooser.okButton;
// The list shows "..", then the song.
constexpr Place kChooserSongEntry = kChooser.entry(1);
constexpr Place kChooserSongEntryMargin = kChooser.entryMargin(1);
constexpr Place kChooserCaption = kChooser.caption;
constexpr Place kChooserLevelBox = kChooser.levelBox;
constexpr Place kChooserInstrumentBox = kChooser.instrumentBox;

// The pause menu of a song alone, centred: 240 x 160, its buttons 180 x 28, 38 apart from
// 40 below its top.
constexpr Place kPauseResumeButton{kScreenWidth / 2, (kScreenHeight - 160) / 2 + 54};
constexpr Place kPauseRestartButton{kScreenWidth / 2, (kScreenHeight - 160) / 2 + 54 + 38};
constexpr Place kPauseQuitSongButton{kScreenWidth / 2, (kScreenHeight - 160) / 2 + 54 + 2 * 38};

// The server list at (W/2 - 200, H/2 - 150)-(W/2 + 200, H/2 + 150).
constexpr int kServerListLeft = kScreenWidth / 2 - 200;
constexpr int kServerListTop = kScreenHeight / 2 - 150;
constexpr Place kAdvancedButton{kServerListLeft + 350, kServerListTop + 280};
constexpr Place kServerListCaption{kServerListLeft + 200, kServerListTop + 8};

// The Multiplayer window at (10, H - 175)-(280, H - 20).
constexpr int kMultiplayerLeft = 10;
constexpr int kMultiplayerTop = kScreenHeight - 175;
constexpr Place kMultiplayerCaption{kMultiplayerLeft + 200, kMultiplayerTop + 8};
constexpr Place kModeBox{kMultiplayerLeft + 127, kMultiplayerTop + 35};
constexpr Place kIpEdit{kMultiplayerLeft + 97, kMultiplayerTop + 60};
constexpr Place kPortEdit{kMultiplayerLeft + 230, kMultiplayerTop + 60};
constexpr Place kStartButton{kMultiplayerLeft + 225, kMultiplayerTop + 140};
constexpr Place kPasswordEdit{kMultiplayerLeft + 170, kMultiplayerTop + 110};

// The lobby over the whole screen: A = 3 W/5, B = 4 W/5, C = 3 H/5.
constexpr int kLobbyA = 3 * (kScreenWidth / 5);
constexpr int kLobbyB = 4 * (kScreenWidth / 5);
constexpr Place kLobbyReadyButton{(kLobbyA + 5 + kLobbyB - 5) / 2, kScreenHeight - 20};
constexpr Place kLobbyQuitButton{(kLobbyB + 5 + kScreenWidth - 10) / 2, kScreenHeight - 20};
constexpr Place kLobbyStartButton{(kLobbyA + 5 + kScreenWidth - 10) / 2, kScreenHeight - 50};
constexpr Place kLobbySelectSongButton{kLobbyA + 5 + 60, 150 + 120};
constexpr Place kLobbyModeBox{kLobbyA + 5 + 150, 60 + 20};
constexpr Place kLobbyInstrumentBox{kLobbyA + 5 + 120, 150 + 85};
constexpr Place kLobbyChatInput{200, kScreenHeight - 20};
// Inside the game panel, left of its labels; the panel is painted in this colour.
constexpr Place kLobbyGamePanel{kLobbyA + 8, 115};
constexpr unsigned long kLobbyPanelColor = 0xA4A4A4;

} // namespace fbz::test
