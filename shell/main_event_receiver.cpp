#include "shell/main_event_receiver.h"

#include "shell/game.h"

namespace fbz
{

MainEventReceiver::MainEventReceiver(Game& game) : game(game) {}

bool MainEventReceiver::OnEvent(const irr::SEvent& event)
{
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
