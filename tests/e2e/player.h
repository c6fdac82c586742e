#pragma once
// One game process on a virtual display of its own, with a player's hands on it.
#include "tests/e2e/game_folder.h"
#include "tests/e2e/screen_places.h"
#include "tests/shell/game_process.h"
#include "tests/shell/x_server.h"
#include "tools/xdriver/x_input.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace fbz::test
{

using xdriver::XInput;

class Player
{
  public:
    Player();
    ~Player();

    // Starts the game from the folder; true once its menu is on the screen.
    bool start();
    // Puts the song "Green Notes" of `plan` into the folder, gives the game a free port of
    // its own and starts it.
    bool startWithSong(const SongPlan& plan = {});
    void click(Place place) { hands->click(place.x, place.y); }
    // Clicks, then waits until the pixel at `watch` shows something else, so the next step
    // finds the window the click opened or the selection it made.
    bool clickAndSee(Place place, Place watch);
    // The menu's button panel is on the screen (it is hidden while a song plays).
    bool menuShown();
    bool waitForMenu(int timeoutSeconds);
    // The song chooser is on the screen (its title bar hides the background there).
    bool chooserShown();
    // The lobby window is on the screen.
    bool lobbyShown();
    bool waitForLobby(int timeoutSeconds);
    // The results screen is on the screen, laid out for `rankingRows` players (none after a
    // song alone) and a band total in a cooperative match.
    bool resultsShown(std::size_t rankingRows = 0, bool bandTotal = false);
    bool waitForResults(int timeoutSeconds, std::size_t rankingRows = 0, bool bandTotal = false);
    // The ranking's pixels on the results screen, as resultsShown lays it out.
    std::vector<unsigned long> rankingPixels(std::size_t rankingRows, bool bandTotal);
    // Chooses the only song of the songs folder in the open song chooser, `downs` entries
    // below the first difficulty, and presses OK.
    void chooseSong(int downs = 0);
    // Opens a combo box and chooses the item `items` rows below the selected one's place.
    void chooseNextItem(Place box, int items = 1);
    // Opens the Multiplayer window from the server list and presses Start.
    void startMultiplayer();
    // Holds the green fret and strums four times a second until stopped: every note of a
    // song of green notes is hit (extra strums only break the streak).
    void startStrumming();
    void stopStrumming();
    // While held, the strums rest and the fret stays down, as a player's hands wait in a
    // pause.
    void holdStrums(bool held) { strumsHeld_ = held; }
    // Closes the window as a window manager does; the game's exit code.
    int close(int timeoutSeconds);
    bool picture(const std::string& name);

    // OpenAL's backends for the game: the null device unless a test names others, and the
    // configuration file OpenAL reads (ALSOFT_CONF), when one is named.
    std::string soundDrivers = "null";
    std::string soundConfig;
    PrivateXServer screen{kScreenWidth, kScreenHeight, "-noreset"};
    GameFolder folder;
    std::unique_ptr<GameProcess> game;
    std::unique_ptr<XInput> hands;

  private:
    unsigned long panelColor_ = 0;
    unsigned long backgroundAtChooser_ = 0; // the menu's background where the chooser opens
    std::atomic<bool> strumming_{false};
    std::atomic<bool> strumsHeld_{false};
    std::thread strummer_;
};

} // namespace fbz::test
