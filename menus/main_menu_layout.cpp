#include "menus/main_menu_layout.h"

namespace fbz
{

MainMenuLayout mainMenuLayout(irr::s32 width, irr::s32 height)
{
    using irr::core::recti;
    const irr::s32 w = width;
    const irr::s32 h = height;
    MainMenuLayout layout;
    layout.multiplayerWindow = recti(10, h - 175, 280, h - 20);
    layout.serverList = recti(w / 2 - 200, h / 2 - 150, w / 2 + 200, h / 2 + 150);
    layout.songChooser = recti(w - 340, 10, w - 10, h - 20);
    // Wide enough for the name of each binding beside its box.
    layout.controlsDialog = recti(w - 450, 10, w - 172, 230);
    return layout;
}

} // namespace fbz
