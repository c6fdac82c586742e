#pragma once
// Where the lobby window's controls lie for a screen of W x H pixels, its element ids and the
// colours of its marks. The window is split at A = 3 W/5 (players and chat on the left, game
// and song panels on the right), B = 4 W/5 (Ready and Quit) and C = 3 H/5 (table above chat).
#include <irrlicht.h>

#include <cstddef>

namespace fbz
{

constexpr irr::s32 kLobbyChatInputId = 71;
constexpr irr::s32 kLobbyQuitButtonId = 72;
constexpr irr::s32 kLobbyReadyButtonId = 73;
constexpr irr::s32 kLobbySelectSongButtonId = 74;
constexpr irr::s32 kLobbyInstrumentBoxId = 75;
constexpr irr::s32 kLobbyModeBoxId = 76;
constexpr irr::s32 kLobbyStartButtonId = 77;

// Columns of the players table.
constexpr irr::u32 kIdColumn = 0;
constexpr irr::u32 kNameColumn = 1;
constexpr irr::u32 kInstrumentColumn = 2;
constexpr irr::u32 kReadyColumn = 3;
constexpr irr::u32 kFilecheckColumn = 4;
constexpr std::size_t kPlayerColumnCount = 5;
constexpr const wchar_t* kPlayerColumnCaptions[kPlayerColumnCount] = {
    L"ID", L"Players", L"Instrument", L"Ready", L"Filecheck"};
// Each column's share of the table's width, in hundredths; the rest is room for the border.
constexpr irr::s32 kPlayerColumnShare[kPlayerColumnCount] = {9, 34, 20, 16, 17};
constexpr irr::s32 kPlayerColumnShareSum = 100;

const irr::video::SColor kMarkYesColor(0xFF00FF00);
const irr::video::SColor kMarkNoColor(0xFFFF0000);
const irr::video::SColor kLobbyPanelColor(0xFFA4A4A4);

struct LobbyLayout {
    irr::s32 width = 0;      // W
    irr::s32 panelWidth = 0; // P = W - A - 15, the width of the game and song panels
    irr::core::recti playersTable;
    irr::core::recti chatLog;
    irr::core::recti chatInput;
    irr::core::recti gameHeading;
    irr::core::recti gamePanel;
    irr::core::recti songHeading;
    irr::core::recti songPanel;
    irr::core::recti startButton;
    irr::core::recti readyButton;
    irr::core::recti quitButton;
};

LobbyLayout lobbyLayout(irr::s32 width, irr::s32 height);

} // namespace fbz
