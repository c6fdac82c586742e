#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/match_messages.h"

#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"

#include <irrlicht.h>

#include <thread>

namespace fbz
{
namespace
{

constexpr irr::u32 kIdleSleepMs = 20;
constexpr irr::u32 kInactiveSleepMs = 300;
const irr::video::SColor kOpaqueBlack(255, 0, 0, 0);

void deliverQuit(Game& game)
{
    game.mainReceiver->OnEvent(menuCommandEvent(MenuCommand::QuitGame));
}

void drawFrame(Game& game)
{
    game.driver->beginScene(true, true, kOpaqueBlack);
    game.sceneManager->drawAll();
    game.guiEnvironment->drawAll();
    game.driver->endScene();
}

} // namespace

int runMainLoop(Game& game)
{
    while (!game.quit) {
        runMenuPhase(game);
        if (game.quit)
            return 0;
        runPlayPhase(game);
        if (game.quit)
            return 1;
    }
    return 1;
}

void runMenuPhase(Game& game)
{
    game.mainMenu->setVisible(true);
    game.mainMenu->background()->setVisible(true);
    while (game.mainMenu->menuActive)
        runFrame(true, game);
    game.mainMenu->menuActive = true;
    game.mainMenu->applyToSettings();
    saveSettings(game);
}

void runFrame(bool idle, Game& game)
{
    if (!game.device->run()) {
        deliverQuit(game);
        return;
    }
    if (idle) {
        game.device->sleep(kIdleSleepMs, false);
        std::this_thread::yield();
    }
    if (!game.device->isWindowActive()) {
        game.soundSystem->update();
        if (idle)
            game.device->sleep(kInactiveSleepMs, false);
    }
    game.soundSystem->update();
    drawFrame(game);
    handleReceivedFrames(game);
}

void installMainReceiver(Game& game)
{
    game.device->getCursorControl()->setVisible(true);
    game.device->setEventReceiver(game.mainReceiver);
}

bool installInGameReceiver(Game& game)
{
    if (game.inGameReceiver == nullptr)
        return false;
    game.device->getCursorControl()->setVisible(false);
    game.device->setEventReceiver(game.inGameReceiver);
    return true;
}

void saveSettings(Game& game)
{
    saveSettings(game.device, game.configPath, game.settings);
}

} // namespace fbz
