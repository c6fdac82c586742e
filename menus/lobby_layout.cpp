/*
 * Splits the lobby screen at three lines taken from fifths of its size and sets each control's
 * rectangle 5 or 10 pixels off them or the screen's edges.
 */
#include "menus/lobby_layout.h"

namespace fbz
{

LobbyLayout lobbyLayout(irr::s32 width, irr::s32 height)
{
    using irr::core::recti;
    constexpr irr::s32 kFifths = 5;
    // Dividing first drops the remainder: at 1024 x 768 a fifth is 204 by 153, so a is 612, b 816
    // and c 459. The right-hand panels then run from 617 to 1014, the 397 pixels of panelWidth.
    const irr::s32 a = 3 * (width / kFifths);
    const irr::s32 b = 4 * (width / kFifths);
    const irr::s32 c = 3 * (height / kFifths);
    LobbyLayout layout;
    layout.width = width;
    layout.panelWidth = width - a - 15;
    layout.playersTable = recti(10, 30, a - 5, c - 5);
    layout.chatLog = recti(10, c + 5, a - 5, height - 30);
    layout.chatInput = recti(10, height - 30, a - 5, height - 10);
    layout.gameHeading = recti(a + 5, 40, width - 10, 65);
    layout.gamePanel = recti(a + 5, 60, width - 10, 120);
    layout.songHeading = recti(a + 5, 130, width - 10, 155);
    layout.songPanel = recti(a + 5, 150, width - 10, 290);
    layout.startButton = recti(a + 5, height - 60, width - 10, height - 40);
    layout.readyButton = recti(a + 5, height - 30, b - 5, height - 10);
    layout.quitButton = recti(b + 5, height - 30, width - 10, height - 10);
    return layout;
}

} // namespace fbz
