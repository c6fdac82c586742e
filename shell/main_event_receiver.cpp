#include "shell/main_event_receiver.h"

#include "shell/game.h"

#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"

namespace fbz
{

MainEventReceiver::MainEventReceiver(Game& game) : game(game) {}

bool MainEventReceiver::OnEvent(const irr::SEvent& event)
{
    // Escape from the menus returns to a song that is still running.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.Key == irr::KEY_ESCAPE &&
        event.KeyInput.PressedDown) {
        if (game.playing)
            installInGameReceiver(game);
        return true;
    }
    if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT)
        return handJoystickToFocus(event);
    MenuCommand command;
    if (!readMenuCommand(event, command))
        return false;
    switch (command) {
    case MenuCommand::QuitGame:
        game.mainMenu->applyToSettings();
        game.mainMenu->menuActive = false;
        game.quit = true;
        return true;
    case MenuCommand::SaveSettings:
        saveSettings(game);
        return true;
    default:
        return false;
    }
}

// The engine gives joystick reports to no GUI element; the focused one gets them here, so the
// controls dialog can capture a button. A report the element passes on climbs back to this
// receiver through the GUI root, and is not handed on a second time.
bool MainEventReceiver::handJoystickToFocus(const irr::SEvent& event)
{
    irr::gui::IGUIElement* focus = game.guiEnvironment->getFocus();
    if (handingOnJoystick || focus == nullptr)
        return false;
    handingOnJoystick = true;
    const bool taken = focus->OnEvent(event);
    handingOnJoystick = false;
    return taken;
}

} // namespace fbz
