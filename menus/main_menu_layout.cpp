#include "menus/main_menu_layout.h"

#include "menus/dialog_frame.h"

namespace fbz
{

namespace
{

constexpr irr::s32 kServerListWidth = 400;
constexpr irr::s32 kServerListHeight = 300;

} // namespace

MainMenuLayout mainMenuLayout(irr::s32 width, irr::s32 height)
{
    using irr::core::recti;
    const irr::s32 w = width;
    const irr::s32 h = height;
    MainMenuLayout layout;
    layout.multiplayerWindow = recti(10, h - 175, 280, h - 20);
    layout.serverList = centredRect(w, h, kServerListWidth, kServerListHeight);
    layout.songChooser = recti(w - 340, 10, w - 10, h - 20);
    // Wide enough for the name of each binding beside its box.
    layout.controlsDialog = recti(w - 450, 10, w - 172, 230);
    return layout;
}

} // namespace fbz
