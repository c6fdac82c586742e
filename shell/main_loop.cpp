/*
 * Alternates a menu phase with a play phase until game.quit is set. The menu phase picks a frame
 * function by the calibration pace and repeats it while menuActive holds. Both frame functions
 * pump the device, update the sound, decide whether to draw, and only then apply the network
 * frames received, which can themselves end the menu. A device that has stopped running is
 * delivered to the main receiver as a QuitGame command.
 */
#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/match_messages.h"

#include "menus/gui_calibration_screen.h"
#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"
#include "platform/joystick/joystick_events.h"

#include <irrlicht.h>

#include <thread>

namespace fbz
{
namespace
{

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
        // Quitting ends the menu phase too, so the flag is tested before a song can start. The
        // result tells where the quit came: 0 in the menu, 1 after a play phase.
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
    game.menuDrawing.noteChange(PaceClock::now());
    while (game.mainMenu->menuActive) {
        switch (game.mainMenu->calibrationPace()) {
        case CalibrationPace::Timing:
            runTimingFrame(game);
            break;
        case CalibrationPace::Flash:
            runFrame(false, game);
            break;
        case CalibrationPace::None:
            runFrame(true, game);
            break;
        }
    }
    // Set again for the next menu phase, whose loop would otherwise end before its first frame.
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
    postJoystickEvents(*game.device, game.joysticks);
    // Menu frames keep one pace, focused or not, so a click on an unfocused window shows
    // within a frame; they are drawn while something may change on the screen.
    bool draw = true;
    if (idle) {
        const PaceClock::time_point start = game.menuPacer.nextFrame(PaceClock::now());
        std::this_thread::sleep_until(start);
        draw = game.menuDrawing.due(start);
    }
    game.soundSystem->update();
    if (draw)
        drawFrame(game);
    // Frames handled after the drawing can change the lobby, so the change is noted for the
    // drawings that follow.
    if (handleReceivedFrames(game))
        game.menuDrawing.noteChange(PaceClock::now());
}

void runTimingFrame(Game& game)
{
    if (!game.device->run()) {
        deliverQuit(game);
        return;
    }
    game.soundSystem->update();
    const PaceClock::time_point now = PaceClock::now();
    if (now >= game.nextTimingDraw) {
        drawFrame(game);
        // Counted from now, not from the time that was due, so a late drawing is not followed by a
        // burst.
        game.nextTimingDraw = now + std::chrono::milliseconds(1000 / kTimingDrawsPerSecond);
    }
    handleReceivedFrames(game);
    std::this_thread::sleep_for(kTimingInputPoll);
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
