#include "shell/main_event_receiver.h"

#include "shell/game.h"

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
    if (event.EventType != irr::EET_USER_EVENT)
        return false;
    switch (event.UserEvent.UserData1) {
    case MenuCommand::Quit:
        game.mainMenu.menuActive = false;
        game.quit = true;
        return true;
    case MenuCommand::SaveSettings:
        saveSettings(game);
        return true;
    default:
        return false;
    }
}

} // namespace fbz
