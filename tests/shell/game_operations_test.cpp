/*
 * Runs a complete Game and checks its commands, its event receivers, its main loop and what it
 * saves. Each check body executes in a forked child, so its changes to the Game are invisible to
 * the test process; results come back through the failures file and the saved settings. What a
 * Game should find at start-up must therefore be written before inGame, and what it saved is read
 * after it. Events are given either straight to the main receiver or to the device, which also
 * exercises the routing.
 */
#include "game_fixture.h"

#include "shell/game.h"
#include "shell/main_event_receiver.h"

#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"
#include "persistence/action_input.h"
#include "persistence/song_database.h"
#include "platform/joystick/joystick_events.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace fbz
{
namespace
{

using GameOperations = GameInProcess;

TEST_F(GameOperations, AfterStartUpTheMenuReceiverIsInstalledAndNothingIsRunning)
{
    // The parameter has to be called failures, because CHECK_IN_GAME writes to a variable of that
    // name.
    inGame([](Game& game, std::FILE* failures) {
        CHECK_IN_GAME(!game.quit && !game.playing && !game.waitingForStart);
        CHECK_IN_GAME(game.inGameReceiver == nullptr);
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);
        CHECK_IN_GAME(game.device->getCursorControl()->isVisible());
        char here[4096];
        CHECK_IN_GAME(getcwd(here, sizeof(here)) != nullptr &&
                      std::string(game.appDirectory) == here);
        CHECK_IN_GAME(std::string(game.configPath) == std::string(here) + "/config.xml");
    });
}

TEST_F(GameOperations, TheSaveCommandWritesTheSettings)
{
    inGame([](Game& game, std::FILE* failures) {
        game.settings.volume = 0.25f;
        std::strcpy(game.settings.playerName, "Saved");
        CHECK_IN_GAME(game.mainReceiver->OnEvent(menuCommandEvent(MenuCommand::SaveSettings)));
        CHECK_IN_GAME(!game.quit);
    });
    // The child has exited by now, so these values can only come from config.xml, which stored()
    // loads into a zeroed structure.
    EXPECT_FLOAT_EQ(stored().volume, 0.25f);
    EXPECT_STREQ(stored().playerName, "Saved");
}

TEST_F(GameOperations, TheQuitCommandEndsTheMenuPhaseWhichSaves)
{
    inGame([](Game& game, std::FILE* failures) {
        // Only the edit field is changed here. The check on settings.port below shows that the
        // quit command copies the field into the settings.
        game.mainMenu->portEdit()->setText(L"6000");
        game.device->postEventFromUser(menuCommandEvent(MenuCommand::QuitGame));
        CHECK_IN_GAME(game.quit);
        CHECK_IN_GAME(!game.mainMenu->menuActive);
        CHECK_IN_GAME(game.settings.port == 6000);
        // With quit already set the phase returns instead of waiting for input. It leaves
        // menuActive set again and the menu visible.
        runMenuPhase(game);
        CHECK_IN_GAME(game.mainMenu->menuActive);
        CHECK_IN_GAME(game.mainMenu->isVisible() && game.mainMenu->background()->isVisible());
    });
    EXPECT_EQ(stored().port, 6000u);
}

TEST_F(GameOperations, ClosingTheWindowEndsTheMainLoopWithZeroAfterSaving)
{
    inGame([](Game& game, std::FILE* failures) {
        game.mainMenu->playerNameEdit()->setText(L"Closer");
        // The device is closed before the loop starts, so the loop has to notice this by itself,
        // set quit and return 0. The name typed above must still reach the file.
        game.device->closeDevice();
        CHECK_IN_GAME(runMainLoop(game) == 0);
        CHECK_IN_GAME(game.quit);
    });
    EXPECT_STREQ(stored().playerName, "Closer");
}

TEST_F(GameOperations, AQuitSetBeforeTheMainLoopEndsItWithOne)
{
    inGame([](Game& game, std::FILE* failures) {
        game.quit = true;
        // The return value tells the two endings apart: 1 when quit was set beforehand, 0 when the
        // window was closed.
        CHECK_IN_GAME(runMainLoop(game) == 1);
    });
    EXPECT_EQ(folder.read("config.xml"), "") << "no menu phase ran, so nothing was saved";
}

TEST_F(GameOperations, InputGoesToTheInGameReceiverOnlyWhenThereIsOne)
{
    inGame([](Game& game, std::FILE* failures) {
        // With no in-game receiver the call reports false and leaves the main receiver in place,
        // so input is never routed to a null pointer.
        CHECK_IN_GAME(!installInGameReceiver(game));
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);

        RecordingReceiver inGame;
        game.inGameReceiver = &inGame;
        CHECK_IN_GAME(installInGameReceiver(game));
        CHECK_IN_GAME(!game.device->getCursorControl()->isVisible());
        // The code 11 has no meaning here beyond being recognisable: RecordingReceiver starts at
        // -1, so reading 11 proves that the event arrived there.
        game.device->postEventFromUser(userEvent(11));
        CHECK_IN_GAME(inGame.lastUserCode == 11);

        installMainReceiver(game);
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);
        CHECK_IN_GAME(game.device->getCursorControl()->isVisible());
        // The receiver is a local of this check, so the game must let go of it before it goes out
        // of scope.
        game.inGameReceiver = nullptr;
    });
}

TEST_F(GameOperations, EscapeIsAlwaysTakenAndReturnsToARunningSong)
{
    inGame([](Game& game, std::FILE* failures) {
        RecordingReceiver inGame;
        game.inGameReceiver = &inGame;
        game.mainMenu->setVisible(true);
        // No song is playing yet, so Escape is taken but changes nothing, even though an in-game
        // receiver exists. Setting playing below is what makes the same key switch receivers and
        // hide the menu.
        CHECK_IN_GAME(game.mainReceiver->OnEvent(escapePressed()));
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);
        CHECK_IN_GAME(game.mainMenu->isVisible());

        game.playing = true;
        CHECK_IN_GAME(game.mainReceiver->OnEvent(escapePressed()));
        CHECK_IN_GAME(game.device->getEventReceiver() == &inGame);
        CHECK_IN_GAME(!game.mainMenu->isVisible());
        // The device still points at the local receiver after the switch, so the main one is
        // installed before the pointer is cleared.
        installMainReceiver(game);
        game.inGameReceiver = nullptr;
    });
}

TEST_F(GameOperations, AJoystickButtonReachesTheFocusedElement)
{
    inGame([](Game& game, std::FILE* failures) {
        game.settings.joystickButtons = 4;
        GUIControlsDialog* dialog = game.mainMenu->controlsDialog();
        dialog->setVisible(true);
        // Giving a box the focus is what starts the capture, so this has to come before the
        // joystick event.
        game.guiEnvironment->setFocus(dialog->box(0));
        CHECK_IN_GAME(dialog->capturing());
        irr::SEvent joystick;
        std::memset(&joystick, 0, sizeof(joystick));
        joystick.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
        // Buttons are bits counted from 0, so 1u << 2 is button 2 and the box must read "2". The
        // number lies within the 4 buttons set above.
        joystick.JoystickEvent.ButtonStates = 1u << 2;
        CHECK_IN_GAME(game.device->postEventFromUser(joystick));
        CHECK_IN_GAME(std::wstring(dialog->box(0)->getText()) == L"2");

        // A report nothing takes climbs back to the receiver and ends there.
        game.guiEnvironment->setFocus(game.mainMenu->background());
        CHECK_IN_GAME(!game.device->postEventFromUser(joystick));
    });
}

TEST_F(GameOperations, AJoystickAxisMotionReachesTheFocusedElement)
{
    inGame([](Game& game, std::FILE* failures) {
        GUIControlsDialog* dialog = game.mainMenu->controlsDialog();
        dialog->setVisible(true);
        game.guiEnvironment->setFocus(dialog->box(kStrum2));
        CHECK_IN_GAME(dialog->capturing());
        // Axis 7 pushed to 32767, the largest positive value of 16 bits, is written as the axis
        // number and its direction, "7+".
        CHECK_IN_GAME(game.device->postEventFromUser(axisMotionEvent({0, 7, 32767})));
        CHECK_IN_GAME(std::wstring(dialog->box(kStrum2)->getText()) == L"7+");

        // A motion nothing takes climbs back to the receiver and ends there.
        game.guiEnvironment->setFocus(game.mainMenu->background());
        CHECK_IN_GAME(!game.device->postEventFromUser(axisMotionEvent({0, 7, 0})));
    });
}

TEST_F(GameOperations, OtherCommandsAreNotTaken)
{
    inGame([](Game& game, std::FILE* failures) {
        // OnEvent must return false for codes it has no command for, negative ones included, so
        // that other handlers can still get them.
        for (irr::s32 code : {11, 16, 99, -1})
            CHECK_IN_GAME(!game.mainReceiver->OnEvent(userEvent(code)));
        CHECK_IN_GAME(!game.quit);
    });
}

TEST_F(GameOperations, TheSongChooserStartsInTheLastSongsFolderAndKeepsItsDatabaseHome)
{
    const std::string songs = folder.path("My Songs");
    std::filesystem::create_directories(songs + "/First Song");
    std::filesystem::create_directories(songs + "/Second Song");
    // The configuration has to exist before the Game is built, because the song folder is read
    // from it at start-up.
    folder.write("config.xml", "<?xml version=\"1.0\"?>\n<music dir=\"" + songs + "\" />\n");
    const std::string database = folder.path("song_db.xml");
    inGame([&songs, &database](Game& game, std::FILE* failures) {
        GUIDirOpenDialog* chooser = game.mainMenu->songChooser();
        // The engine's file system now stands in the songs folder while the database path still
        // points into the start folder. Were that path relative, it would follow the change of
        // directory.
        CHECK_IN_GAME(game.device->getFileSystem()->getWorkingDirectory() == songs.c_str());
        CHECK_IN_GAME(chooser->directoryList()->getItemCount() == 3); // "..", both songs
        CHECK_IN_GAME(std::wstring(chooser->pathText()->getText()) ==
                      std::wstring(songs.begin(), songs.end()));
        CHECK_IN_GAME(chooser->songDatabase().path() == database);
    });
}

} // namespace
} // namespace fbz
