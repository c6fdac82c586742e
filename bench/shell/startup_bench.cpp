// Start-up of the game to its first menu frame, and its memory at the menu, beside the same
// for a bare engine window with one button (fbz_bare_window) started in the same run: each
// round starts the bare window, then the game, on the display of DISPLAY (xvfb-run -s
// "-screen 0 1024x768x24"). The game starts from a folder of its own that links the data/ of
// FBZ_GAME_DIR (or the source tree's). The first menu frame is the first frame in which the
// menu's button panel is on the screen: the pixel between its first two buttons turns from
// black. Memory is the resident set a second after that frame. As a window manager would,
// the bench gives the new window the input focus (an inactive game window idles).
// FBZ_STARTUP_GAME names another build of the game to start instead, to compare two builds.
// In a build with the tests, a second benchmark measures the game's memory five seconds into
// a song played alone (a song folder made in code, chosen with mouse clicks) beside the bare
// window's; with FBZ_BENCH_PICTURES naming a folder, a picture of the song is kept there.

#include "tools/xdriver/menu_places.h"
#ifdef FBZ_SONG_FILES
#include "persistence/game_settings.h"
#include "persistence/code_page_text.h"
#include "tests/harness/song_files.h"
#include "tools/xdriver/x_input.h"

#include <irrlicht.h>
#include <sys/stat.h>
#endif

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr auto kPixelPoll = std::chrono::milliseconds(1);
constexpr auto kSettle = std::chrono::seconds(1);
constexpr auto kGiveUp = std::chrono::seconds(60);
constexpr unsigned long kRgbMask = 0xFFFFFF;
constexpr double kBytesPerMegabyte = 1024.0 * 1024.0;

struct Launch {
    bool drawn = false;
    double firstFrameMs = 0.0;
    double residentMb = 0.0;
};

unsigned long rootPixel(Display* display, int x, int y)
{
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
        return 0;
    const unsigned long value = XGetPixel(image, 0, 0) & kRgbMask;
    XDestroyImage(image);
    return value;
}

// Gives the focus to the first viewable top-level window; false while there is none.
bool focusNewWindow(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    bool focused = false;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    for (unsigned i = 0; i < count && !focused; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) &&
            attributes.map_state == IsViewable) {
            XSetInputFocus(display, children[i], RevertToParent, CurrentTime);
            XSync(display, False);
            focused = true;
        }
    }
    XFree(children);
    return focused;
}

double residentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kilobytes = 0.0;
            status >> kilobytes;
            return kilobytes * 1024.0 / kBytesPerMegabyte;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0.0;
}

// Starts the program from folder, waits for its first frame with the panel place drawn, lets
// `then` play on (when given), measures, and ends it.
Launch launch(Display* display, const std::vector<std::string>& command, const std::string& folder,
              const std::function<bool()>& then = {})
{
    const fbz::xdriver::Place place = fbz::xdriver::kPanelBackground;
    // The place is black before the program draws (the last one has left the screen).
    const Clock::time_point cleared = Clock::now();
    while (rootPixel(display, place.x, place.y) != 0 && Clock::now() - cleared < kGiveUp)
        std::this_thread::sleep_for(kPixelPoll);
    XSync(display, False);

    Launch result;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0)
            _exit(126);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        std::vector<char*> arguments;
        for (const std::string& word : command)
            arguments.push_back(const_cast<char*>(word.c_str()));
        arguments.push_back(nullptr);
        execv(arguments[0], arguments.data());
        _exit(127);
    }
    if (pid < 0)
        return result;
    bool focused = false;
    while (Clock::now() - start < kGiveUp) {
        if (!focused)
            focused = focusNewWindow(display);
        if (rootPixel(display, place.x, place.y) != 0) {
            result.drawn = true;
            result.firstFrameMs =
                std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            break;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return result;
        std::this_thread::sleep_for(kPixelPoll);
    }
    if (then && result.drawn)
        result.drawn = then();
    std::this_thread::sleep_for(kSettle);
    result.residentMb = residentMegabytes(pid);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return result;
}

std::string makeGameFolder()
{
    char pattern[] = "/tmp/fbz_startup_XXXXXX";
    if (!mkdtemp(pattern))
        return {};
    const char* game = std::getenv("FBZ_GAME_DIR");
    const std::string data = std::string(game ? game : FBZ_SOURCE_DIR) + "/data";
    if (symlink(data.c_str(), (std::string(pattern) + "/data").c_str()) != 0)
        return {};
    return pattern;
}

void BM_StartToFirstMenuFrame(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    const std::string folder = makeGameFolder();
    if (!display || folder.empty()) {
        state.SkipWithError("no X display or no game folder");
        return;
    }
    const Screen* screen = DefaultScreenOfDisplay(display);
    const std::vector<std::string> bare = {FBZ_BARE_WINDOW, std::to_string(WidthOfScreen(screen)),
                                           std::to_string(HeightOfScreen(screen))};
    const char* other = std::getenv("FBZ_STARTUP_GAME");
    const std::vector<std::string> game = {other && *other ? other : FBZ_GAME_BINARY};
    // The game's first start in a folder writes its settings; the rounds start it again.
    launch(display, game, folder);
    double gameMs = 0, bareMs = 0, gameMb = 0, bareMb = 0;
    int rounds = 0;
    for (auto _ : state) {
        const Launch reference = launch(display, bare, folder);
        const Launch measured = launch(display, game, folder);
        if (!reference.drawn || !measured.drawn) {
            state.SkipWithError("a window never drew its first frame");
            break;
        }
        state.SetIterationTime(measured.firstFrameMs / 1000.0);
        std::fprintf(stderr, "round %d: game %.0f ms %.1f MB, bare window %.0f ms %.1f MB\n",
                     ++rounds, measured.firstFrameMs, measured.residentMb, reference.firstFrameMs,
                     reference.residentMb);
        gameMs += measured.firstFrameMs;
        bareMs += reference.firstFrameMs;
        gameMb += measured.residentMb;
        bareMb += reference.residentMb;
    }
    if (rounds > 0) {
        state.counters["game_ms"] = gameMs / rounds;
        state.counters["bare_ms"] = bareMs / rounds;
        state.counters["start_vs_bare"] = gameMs / bareMs;
        state.counters["game_MB"] = gameMb / rounds;
        state.counters["bare_MB"] = bareMb / rounds;
        state.counters["memory_vs_bare"] = gameMb / bareMb;
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    XCloseDisplay(display);
}
BENCHMARK(BM_StartToFirstMenuFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

#ifdef FBZ_SONG_FILES

constexpr auto kWindowOpens = std::chrono::milliseconds(1500);
constexpr auto kIntoTheSong = std::chrono::seconds(5);

// The game folder with one song and settings that open the chooser on it.
bool addSong(const std::string& folder)
{
    const std::string songs = folder + "/songs";
    const std::string song = songs + "/Green Notes";
    fbz::test::SongPlan plan;
    plan.notes = 40;
    plan.stemSeconds = 30.0;
    if (mkdir(songs.c_str(), 0755) != 0 || mkdir(song.c_str(), 0755) != 0 ||
        !fbz::test::writeSong(song, plan))
        return false;
    fbz::GameSettings settings{};
    fbz::setDefaults(settings);
    fbz::copyToField(songs.c_str(), settings.songsDirectory, sizeof(settings.songsDirectory));
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    fbz::saveSettings(device, (folder + "/config.xml").c_str(), settings);
    device->drop();
    return true;
}

// Singleplayer, the song, OK; true when the menu has given way to the song.
bool playTheSong(Display* display, int width)
{
    fbz::xdriver::XInput hands(DisplayString(display));
    if (!hands.attach("Fretblaze", 10))
        return false;
    const fbz::xdriver::Place panel = fbz::xdriver::kPanelBackground;
    const unsigned long menu = hands.pixel(panel.x, panel.y);
    const fbz::xdriver::ChooserPlaces chooser = fbz::xdriver::chooserPlaces(width);
    hands.click(fbz::xdriver::kSingleplayerButton.x, fbz::xdriver::kSingleplayerButton.y);
    std::this_thread::sleep_for(kWindowOpens);
    hands.click(chooser.entry(1).x, chooser.entry(1).y);
    std::this_thread::sleep_for(kWindowOpens);
    hands.click(chooser.okButton.x, chooser.okButton.y);
    std::this_thread::sleep_for(kIntoTheSong);
    if (const char* pictures = std::getenv("FBZ_BENCH_PICTURES"))
        hands.picture(std::string(pictures) + "/song_memory.png");
    return hands.pixel(panel.x, panel.y) != menu;
}

void BM_MemoryWhileASongPlays(benchmark::State& state)
{
    Display* display = XOpenDisplay(nullptr);
    const std::string folder = makeGameFolder();
    if (!display || folder.empty() || !addSong(folder)) {
        state.SkipWithError("no X display or no game folder");
        return;
    }
    const Screen* screen = DefaultScreenOfDisplay(display);
    const int width = WidthOfScreen(screen);
    const std::vector<std::string> bare = {FBZ_BARE_WINDOW, std::to_string(width),
                                           std::to_string(HeightOfScreen(screen))};
    const char* other = std::getenv("FBZ_STARTUP_GAME");
    const std::vector<std::string> game = {other && *other ? other : FBZ_GAME_BINARY};
    double gameMb = 0, bareMb = 0;
    int rounds = 0;
    for (auto _ : state) {
        const Launch reference = launch(display, bare, folder);
        const Launch measured =
            launch(display, game, folder, [&] { return playTheSong(display, width); });
        if (!reference.drawn || !measured.drawn) {
            state.SkipWithError("the song did not start");
            break;
        }
        std::fprintf(stderr, "round %d: game in a song %.1f MB, bare window %.1f MB\n", ++rounds,
                     measured.residentMb, reference.residentMb);
        gameMb += measured.residentMb;
        bareMb += reference.residentMb;
    }
    if (rounds > 0) {
        state.counters["game_MB"] = gameMb / rounds;
        state.counters["bare_MB"] = bareMb / rounds;
        state.counters["memory_vs_bare"] = gameMb / bareMb;
    }
    std::system(("rm -rf '" + folder + "'").c_str());
    XCloseDisplay(display);
}
BENCHMARK(BM_MemoryWhileASongPlays)->Iterations(3)->Unit(benchmark::kSecond);

#endif

} // namespace

BENCHMARK_MAIN();
