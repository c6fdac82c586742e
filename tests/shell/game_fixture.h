#pragma once
// A whole Game built in a child process started from its own folder on a private X server.
// A Game takes over the process (standard error, locale, working directory) and is never
// destroyed, so each one gets a process of its own; checks report through a file.
#include "game_process.h"
#include "x_server.h"

#include "shell/game.h"
#include "shell/main_event_receiver.h"

#include "persistence/game_settings.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

namespace fbz
{

inline constexpr int kChildSeconds = 180;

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

inline irr::SEvent userEvent(irr::s32 code)
{
    irr::SEvent event;
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = code;
    event.UserEvent.UserData2 = 0;
    return event;
}

inline irr::SEvent escapePressed()
{
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irr::KEY_ESCAPE;
    event.KeyInput.PressedDown = true;
    return event;
}

// Runs check on a whole Game in a child process and reports its verdict.
class GameInProcess : public ::testing::Test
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

} // namespace fbz
