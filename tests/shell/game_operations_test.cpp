#include "game_process.h"
#include "x_server.h"

#include "shell/game.h"
#include "shell/main_event_receiver.h"

#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"
#include "persistence/song_database.h"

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

constexpr int kChildSeconds = 180;

// Records what reaches it.
class RecordingReceiver : public irr::IEventReceiver
{
  public:
    bool OnEvent(const irr::SEvent& event) override
    {
        if (event.EventType == irr::EET_USER_EVENT)
            lastUserCode = event.UserEvent.UserData1;
        return true;
    }
    irr::s32 lastUserCode = -1;
};

irr::SEvent userEvent(irr::s32 code)
{
    irr::SEvent event;
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = code;
    event.UserEvent.UserData2 = 0;
    return event;
}

irr::SEvent escapePressed()
{
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irr::KEY_ESCAPE;
    event.KeyInput.PressedDown = true;
    return event;
}

// Builds a whole Game in a child process started from its own folder on a private X server,
// runs check on it and reports its verdict. A Game takes over the process (standard error,
// locale, working directory) and is never destroyed, so each one gets a process of its own.
class GameOperations : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(server.running()) << "Xvfb could not be started"; }

    // check writes what went wrong to "failures.txt" in the start folder.
    void inGame(const std::function<void(Game&, std::FILE* failures)>& check)
    {
        const pid_t child = fork();
        if (child == 0) {
            if (chdir(folder.directory().c_str()) != 0)
                _exit(126);
            setenv("DISPLAY", server.display().c_str(), 1);
            setenv("ALSOFT_DRIVERS", "null", 1);
            std::FILE* failures = std::fopen("failures.txt", "w");
            Game* game = new Game;
            check(*game, failures);
            std::fclose(failures);
            _exit(0);
        }
        ASSERT_GT(child, 0);
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                kill(child, SIGKILL);
                waitpid(child, &status, 0);
                FAIL() << "the game did not finish";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the game's process failed; error.log: " << folder.read("error.log");
        EXPECT_EQ(folder.read("failures.txt"), "");
    }

    GameSettings stored()
    {
        GameSettings settings;
        std::memset(&settings, 0, sizeof(settings));
        irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
        loadSettings(device, settings, folder.path("config.xml").c_str());
        device->drop();
        return settings;
    }

    test::PrivateXServer server{800, 600, "-noreset"};
    test::StartFolder folder;
};

#define CHECK_IN_GAME(condition)                                                                   \
    do {                                                                                           \
        if (!(condition))                                                                          \
            std::fprintf(failures, "line %d: %s\n", __LINE__, #condition);                         \
    } while (false)

TEST_F(GameOperations, AfterStartUpTheMenuReceiverIsInstalledAndNothingIsRunning)
{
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
    EXPECT_FLOAT_EQ(stored().volume, 0.25f);
    EXPECT_STREQ(stored().playerName, "Saved");
}

TEST_F(GameOperations, TheQuitCommandEndsTheMenuPhaseWhichSaves)
{
    inGame([](Game& game, std::FILE* failures) {
        game.mainMenu->portEdit()->setText(L"6000");
        game.device->postEventFromUser(menuCommandEvent(MenuCommand::QuitGame));
        CHECK_IN_GAME(game.quit);
        CHECK_IN_GAME(!game.mainMenu->menuActive);
        CHECK_IN_GAME(game.settings.port == 6000);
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
        CHECK_IN_GAME(runMainLoop(game) == 1);
    });
    EXPECT_EQ(folder.read("config.xml"), "") << "no menu phase ran, so nothing was saved";
}

TEST_F(GameOperations, InputGoesToTheInGameReceiverOnlyWhenThereIsOne)
{
    inGame([](Game& game, std::FILE* failures) {
        CHECK_IN_GAME(!installInGameReceiver(game));
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);

        RecordingReceiver inGame;
        game.inGameReceiver = &inGame;
        CHECK_IN_GAME(installInGameReceiver(game));
        CHECK_IN_GAME(!game.device->getCursorControl()->isVisible());
        game.device->postEventFromUser(userEvent(11));
        CHECK_IN_GAME(inGame.lastUserCode == 11);

        installMainReceiver(game);
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);
        CHECK_IN_GAME(game.device->getCursorControl()->isVisible());
        game.inGameReceiver = nullptr;
    });
}

TEST_F(GameOperations, EscapeIsAlwaysTakenAndReturnsToARunningSong)
{
    inGame([](Game& game, std::FILE* failures) {
        RecordingReceiver inGame;
        game.inGameReceiver = &inGame;
        CHECK_IN_GAME(game.mainReceiver->OnEvent(escapePressed()));
        CHECK_IN_GAME(game.device->getEventReceiver() == game.mainReceiver);

        game.playing = true;
        CHECK_IN_GAME(game.mainReceiver->OnEvent(escapePressed()));
        CHECK_IN_GAME(game.device->getEventReceiver() == &inGame);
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
        game.guiEnvironment->setFocus(dialog->box(0));
        CHECK_IN_GAME(dialog->capturing());
        irr::SEvent joystick;
        std::memset(&joystick, 0, sizeof(joystick));
        joystick.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
        joystick.JoystickEvent.ButtonStates = 1u << 2;
        CHECK_IN_GAME(game.device->postEventFromUser(joystick));
        CHECK_IN_GAME(std::wstring(dialog->box(0)->getText()) == L"2");

        // A report nothing takes climbs back to the receiver and ends there.
        game.guiEnvironment->setFocus(game.mainMenu->background());
        CHECK_IN_GAME(!game.device->postEventFromUser(joystick));
    });
}

TEST_F(GameOperations, OtherCommandsAreNotTaken)
{
    inGame([](Game& game, std::FILE* failures) {
        for (irr::s32 code : {11, 15, 99, -1})
            CHECK_IN_GAME(!game.mainReceiver->OnEvent(userEvent(code)));
        CHECK_IN_GAME(!game.quit);
    });
}

TEST_F(GameOperations, TheSongChooserStartsInTheLastSongsFolderAndKeepsItsDatabaseHome)
{
    const std::string songs = folder.path("My Songs");
    std::filesystem::create_directories(songs + "/First Song");
    std::filesystem::create_directories(songs + "/Second Song");
    folder.write("config.xml", "<?xml version=\"1.0\"?>\n<music dir=\"" + songs + "\" />\n");
    const std::string database = folder.path("song_db.xml");
    inGame([&songs, &database](Game& game, std::FILE* failures) {
        GUIDirOpenDialog* chooser = game.mainMenu->songChooser();
        CHECK_IN_GAME(game.device->getFileSystem()->getWorkingDirectory() == songs.c_str());
        CHECK_IN_GAME(chooser->directoryList()->getItemCount() == 3); // "..", both songs
        CHECK_IN_GAME(std::wstring(chooser->pathText()->getText()) ==
                      std::wstring(songs.begin(), songs.end()));
        CHECK_IN_GAME(chooser->songDatabase().path() == database);
    });
}

} // namespace
} // namespace fbz
