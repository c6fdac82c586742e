#pragma once

#include "shell/frame_pacer.h"
#include "shell/match_state.h"

#include "charts/section_markers.h"
#include "gameplay/song_state.h"
#include "menus/song_results.h"
#include "persistence/game_settings.h"
#include "platform/display/display_modes.h"
#include "platform/joystick/joystick_reader.h"
#include "platform/sound/sound_system.h"

#include <string>
#include <vector>

namespace irr
{
class IEventReceiver;
class IrrlichtDevice;
namespace gui
{
class IGUIEnvironment;
}
namespace scene
{
class ISceneManager;
}
namespace video
{
class IVideoDriver;
}
} // namespace irr

namespace fbz
{

class GUIMainMenu;
class MainEventReceiver;
class MatchHooks;
struct PlayScreen;
struct Theme;

// The game's one top-level object. Its constructor does the whole start-up; it lives until
// the process ends and releases nothing at exit.
struct Game {
    Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    PlayScreen* playScreen = nullptr; // the play screen's engine, dressing and highways
    SongState song;                   // the song being played, or the last one
    bool quit = false;
    bool playing = false;              // while a song plays
    bool waitingForStart = false;      // while a network match waits for the server's start
    char appDirectory[kPathSize] = {}; // working directory at start: holds data/ and config.xml
    char configPath[kPathSize + 1] = {};
    GameSettings settings = {};
    Theme* theme = nullptr; // the menus' colours from data/theme.xml, without defaults
    sound::System* soundSystem = nullptr;
    JoystickReader joysticks; // read at every frame, in the menus and in songs
    std::wstring soundNotice; // why songs play silently; empty with a sound device
    irr::IrrlichtDevice* device = nullptr;
    irr::video::IVideoDriver* driver = nullptr;          // borrowed from device
    irr::scene::ISceneManager* sceneManager = nullptr;   // borrowed from device
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr; // borrowed from device
    // Every mode the display offers, in the probe's order; settings.videoMode counts only
    // those at least 640 pixels wide.
    std::vector<DisplayMode> displayModes;
    GUIMainMenu* mainMenu = nullptr; // the menu screen, a child of the GUI root
    MatchState matchState;
    SongResults songResults; // of the last song, shown after it and filled by the match
    PracticeChoice practice; // what the next song alone practises, when active
    irr::IEventReceiver* inGameReceiver = nullptr; // none until a song is set up
    MatchHooks* matchHooks = nullptr;              // the songs' line to the match
    MainEventReceiver* mainReceiver = nullptr;
    // The menu's frames: when they begin, and which are drawn.
    FramePacer menuPacer{kMenuFramesPerSecond};
    MenuDrawing menuDrawing;
    PaceClock::time_point nextTimingDraw{}; // the calibration's next drawn frame
};

// The main loop: menu phase and play phase in turn until quit. Returns the exit code: 0 when
// the player quit from the menus, 1 when the quit came during a play phase.
int runMainLoop(Game& game);
// Draws frames while the main menu is active, then saves the settings.
void runMenuPhase(Game& game);
// One frame outside a song: window messages, idle sleeps, sound update, drawing, network.
void runFrame(bool idle, Game& game);
// One round while the calibration times strums: window messages and the sound every
// millisecond, a frame drawn kTimingDrawsPerSecond times a second.
void runTimingFrame(Game& game);
// Plays the song chosen for the match; 1 when a song was set up and played, else 0.
int runPlayPhase(Game& game);
// Cursor visible, menu receiver installed.
void installMainReceiver(Game& game);
// Hands input to the in-game receiver when there is one; false when there is none.
bool installInGameReceiver(Game& game);
// Writes the settings to config.xml.
void saveSettings(Game& game);

} // namespace fbz
