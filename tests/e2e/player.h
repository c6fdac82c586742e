#pragma once
// One game process on a virtual display of its own, with a player's hands on it.
#include "tests/e2e/game_folder.h"
#include "tests/e2e/screen_places.h"
#include "tests/e2e/x_input.h"
#include "tests/shell/game_process.h"
#include "tests/shell/x_server.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace fbz::test
{

class Player
{
  public:
    Player();
    ~Player();

    // Starts the game from the folder; true once its menu is on the screen.
    bool start();
    void click(Place place) { hands->click(place.x, place.y); }
    // The menu's button panel is on the screen (it is hidden while a song plays).
    bool menuShown();
    bool waitForMenu(int timeoutSeconds);
    // Chooses the only song of the songs folder in the open song chooser, `downs` entries
    // below the first difficulty, and presses OK.
    void chooseSong(int downs = 0);
    // Opens a combo box and moves its selection down by one.
    void chooseNextItem(Place box);
    // Opens the Multiplayer window from the server list and presses Start.
    void startMultiplayer();
    // Holds the green fret and strums every few frames until stopped, as a player who
    // plays every note of a song of green notes (extra strums only break the streak).
    void startStrumming();
    void stopStrumming();
    // Closes the window as a window manager does; the game's exit code.
    int close(int timeoutSeconds);
    bool picture(const std::string& name);

    PrivateXServer screen{kScreenWidth, kScreenHeight, "-noreset"};
    GameFolder folder;
    std::unique_ptr<GameProcess> game;
    std::unique_ptr<XInput> hands;

  private:
    unsigned long panelColor_ = 0;
    std::atomic<bool> strumming_{false};
    std::thread strummer_;
};

} // namespace fbz::test
