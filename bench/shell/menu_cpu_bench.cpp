// The menu's cost while the player does nothing, with the window focused and unfocused: the
// game's CPU time per second of wall time (1.0 is one core busy), and how long a click takes
// to show (the Settings window opening and closing). The game of this build runs on a
// 1024 x 768 virtual display of its own with OpenAL Soft's null device.
//   menu_cpu_bench [SECONDS]    (SECONDS of measuring in each state, 10 unless given)
#include "bench/server/bench_process.h"
#include "tests/shell/game_process.h"
#include "tests/shell/x_server.h"
#include "tools/xdriver/x_input.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using fbz::test::GameProcess;
using fbz::test::PrivateXServer;
using fbz::test::StartFolder;
using fbz::xdriver::XInput;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kStartSeconds = 120;
constexpr int kClicks = 10;
constexpr auto kSettle = std::chrono::seconds(2);
constexpr auto kClickTimeout = std::chrono::seconds(3);
// The main menu's Settings button, and a point inside the Settings window it opens.
constexpr int kSettingsX = 80, kSettingsY = 80;
constexpr int kSettingsWindowX = 280, kSettingsWindowY = 120;
// Between the first two buttons of the menu's panel: drawn once the menu shows.
constexpr int kPanelX = 80, kPanelY = 35;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds per wall second of the game over `seconds`.
double cpuPerSecond(pid_t game, double seconds)
{
    const double cpuBefore = fbz::bench::cpuSecondsOf(game);
    const Clock::time_point start = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    return (fbz::bench::cpuSecondsOf(game) - cpuBefore) / secondsSince(start);
}

// Milliseconds from a click's release until the Settings window appears or goes, per click.
std::vector<double> clickDelays(XInput& hands)
{
    std::vector<double> delays;
    for (int i = 0; i < kClicks; ++i) {
        const unsigned long before = hands.pixel(kSettingsWindowX, kSettingsWindowY);
        hands.press(kSettingsX, kSettingsY);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Clock::time_point released = Clock::now();
        hands.release();
        while (hands.pixel(kSettingsWindowX, kSettingsWindowY) == before &&
               Clock::now() - released < kClickTimeout)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        delays.push_back(secondsSince(released) * 1000.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    std::sort(delays.begin(), delays.end());
    return delays;
}

void report(const char* state, double cores, const std::vector<double>& delays)
{
    std::printf("%-10s cpu %5.2f cores   click shows after %6.1f ms median, %6.1f ms worst\n",
                state, cores, delays[delays.size() / 2], delays.back());
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    setenv("FBZ_BINARY_DIR", FBZ_BENCH_BINARY_DIR, 0);
    PrivateXServer screen(kWidth, kHeight, "-noreset");
    if (!screen.running()) {
        std::fputs("menu_cpu_bench: no virtual display\n", stderr);
        return 1;
    }
    StartFolder folder;
    const std::string data = std::string(FBZ_BENCH_SOURCE_DIR) + "/data";
    if (symlink(data.c_str(), folder.path("data").c_str()) != 0)
        return 1;
    GameProcess game(folder, screen.display(), {{"ALSOFT_DRIVERS", "null"}});
    XInput hands(screen.display());
    if (!hands.attach("Fretblaze", kStartSeconds) ||
        !hands.waitForDrawn(kPanelX, kPanelY, kStartSeconds)) {
        std::fputs("menu_cpu_bench: the menu did not show\n", stderr);
        return 1;
    }
    std::printf("menu of %s/shell/fretblaze at %dx%d, %.0f s each\n", FBZ_BENCH_BINARY_DIR, kWidth,
                kHeight, seconds);
    for (bool focused : {true, false}) {
        hands.focusWindow(focused);
        std::this_thread::sleep_for(kSettle);
        const double cores = cpuPerSecond(game.pid(), seconds);
        report(focused ? "focused" : "unfocused", cores, clickDelays(hands));
    }
    kill(game.pid(), SIGTERM);
    game.waitForExit(10);
    return 0;
}
