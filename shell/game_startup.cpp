#include "shell/client_match_hooks.h"
#include "shell/error_log.h"
#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/sound_notice.h"
#include "shell/window_device.h"

#include "gameplay/play_assets.h"
#include "gameplay/play_setup.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "persistence/code_page_text.h"
#include "persistence/theme.h"
#include "platform/log/log_sink.h"
#include "platform/sound/sound_stream.h"

#include <irrlicht.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace fbz
{
namespace
{

// Exit code when no window can be made at all.
constexpr int kExitNoWindow = 2;

void resetSettings(Game& game)
{
    copyToField("config.xml", game.configPath, sizeof(game.configPath));
    setDefaults(game.settings);
}

// Wide and multibyte text (player names, paths) convert in the user's code page.
void useUsersLocale()
{
    std::setlocale(LC_ALL, "");
}

void clearFlags(Game& game)
{
    game.playing = false;
    game.waitingForStart = false;
    game.quit = false;
}

void forgetInGameReceiverAndSettings(Game& game)
{
    game.inGameReceiver = nullptr;
    GameSettings fresh = {};
    setDefaults(fresh);
    game.settings = fresh;
}

sound::Result initSoundSystem(Game& game)
{
    return game.soundSystem->init(sound::kDefaultChannels, sound::kInitStreamFromUpdate);
}

// Without a device the songs still play, silently and in time, rather than ending at once;
// the log says why, and so does the menu once it shows.
void playWithoutSound(Game& game)
{
    const std::string reason = game.soundSystem->outputError();
    consoleLog().write(LogStream::Error, noSoundLogLine(reason));
    game.soundNotice = noSoundNotice(reason);
    reportSoundResult(game.soundSystem->setOutput(sound::kOutputNoSound));
    reportSoundResult(initSoundSystem(game));
}

// Streams are decoded by the sound system's per-frame update. Failures are logged and
// start-up goes on; when the capability query fails the system's own speaker mode stays.
void createSoundSystem(Game& game)
{
    game.soundSystem = new sound::System;
    sound::SpeakerMode speakerMode = sound::kSpeakerModeStereo;
    game.soundSystem->getSpeakerMode(&speakerMode);
    unsigned capabilities = sound::kCapsNone;
    reportSoundResult(game.soundSystem->getDriverCaps(0, &capabilities, &speakerMode));
    reportSoundResult(game.soundSystem->setSpeakerMode(speakerMode));
    const sound::Result opened = initSoundSystem(game);
    reportSoundResult(opened);
    if (opened == sound::kResultOutputInit)
        playWithoutSound(game);
}

// config.xml lives in the folder the game starts from, which also holds data/.
void takeProgramDirectory(Game& game, irr::IrrlichtDevice* probe)
{
    const char* directory = probe->getFileSystem()->getWorkingDirectory().c_str();
    std::snprintf(game.configPath, sizeof(game.configPath), "%s/config.xml", directory);
    copyToField(directory, game.appDirectory, sizeof(game.appDirectory));
}

WindowMode chooseStoredMode(const Game& game)
{
    const WindowMode mode = chooseWindowMode(game.displayModes, game.settings.videoMode);
    if (!mode.available)
        consoleLog().write(LogStream::Output, "video mode not available");
    return mode;
}

void openWindow(Game& game, const irr::SIrrlichtCreationParameters& parameters)
{
    game.device = createWindowDevice(parameters);
    if (game.device == nullptr) {
        reportFatal("Could not create the game window: neither the OpenGL nor the software "
                    "renderer is available (is DISPLAY set?).");
        std::exit(kExitNoWindow);
    }
    game.driver = game.device->getVideoDriver();
    game.sceneManager = game.device->getSceneManager();
    game.guiEnvironment = game.device->getGUIEnvironment();
}

void dressWindow(Game& game)
{
    game.device->setWindowCaption(L"Fretblaze");
    game.guiEnvironment->getSkin()->setColor(irr::gui::EGDC_BUTTON_TEXT,
                                             irr::video::SColor(255, 255, 255, 255));
}

// The textures, meshes and glow frames the highways look up by name, then the menus' theme.
void prepareThemeAndPlayScreen(Game& game)
{
    preparePlayScreen(game.device);
    game.theme = new Theme;
    loadMenuTheme(*game.theme, game.device->getFileSystem());
}

// The game reads the joysticks itself rather than through the engine, which on Linux reports
// six axes and no hats.
void findJoysticks(Game& game)
{
    game.joysticks.openDevices();
    for (std::size_t joystick = 0; joystick < game.joysticks.count(); ++joystick)
        consoleLog().write(LogStream::Output,
                           "Joystick " + std::to_string(joystick) + ": " +
                               game.joysticks.name(joystick) + ", " +
                               std::to_string(game.joysticks.buttonCount(joystick)) + " buttons");
    game.settings.joystickButtons = game.joysticks.buttonCount(0);
}

// The menu screen with every window of the menu phase, hidden until a menu phase shows it.
void createMainMenu(Game& game)
{
    game.mainMenu = new GUIMainMenu(game.soundSystem, game.displayModes, game.guiEnvironment,
                                    game.guiEnvironment->getRootGUIElement(), &game.settings,
                                    *game.theme, game.driver->getTexture("data/menu.jpg"));
    game.mainMenu->setVisible(false);
    game.mainMenu->background()->setVisible(false);
}

// config.xml a second time, now also into the menu's controls.
void loadSettingsIntoMenu(Game& game)
{
    loadSettings(game.device, game.settings, game.configPath);
    game.mainMenu->loadSettingsIntoMenu();
}

// The song chooser starts in the folder that held the last chosen song. From here on the
// working directory follows the chooser; data/ is reached again from appDirectory.
void prepareSongChooser(Game& game)
{
    game.mainMenu->songChooser()->startIn(game.settings.songsDirectory);
}

// The no-sound notice stands over the menu when it first shows.
void showSoundNotice(Game& game)
{
    if (!game.soundNotice.empty())
        game.guiEnvironment->addMessageBox(kNoSoundTitle, game.soundNotice.c_str(), true,
                                           irr::gui::EMBF_OK);
}

void createMainReceiver(Game& game)
{
    game.matchHooks = new ClientMatchHooks(game);
    game.mainReceiver = new MainEventReceiver(game.matchState, *game.mainMenu, game);
}

} // namespace

Game::Game()
{
    resetSettings(*this);
    useUsersLocale();
    clearFlags(*this);
    openErrorLog();
    forgetInGameReceiverAndSettings(*this);
    createSoundSystem(*this);

    // Keeps a bare X server from resetting between the probe and the window.
    const DisplayServerHold displayHold;
    irr::IrrlichtDevice* probe = createProbeDevice();
    takeProgramDirectory(*this, probe);
    loadSettings(probe, settings, configPath);
    displayModes = probeDisplayModes(probe);
    const WindowMode mode = chooseStoredMode(*this);
    const irr::SIrrlichtCreationParameters parameters =
        windowParameters(mode, settings.fullscreen, settings.vsync);
    closeProbeDevice(probe);

    openWindow(*this, parameters);
    dressWindow(*this);
    showLoadingNotice(device);

    prepareThemeAndPlayScreen(*this);
    findJoysticks(*this);
    createMainMenu(*this);
    playScreen = createPlayScreen(device, soundSystem, settings);
    playScreen->joysticks = &joysticks;
    prepareSongChooser(*this);
    loadSettingsIntoMenu(*this);
    createMainReceiver(*this);
    installMainReceiver(*this);
    showSoundNotice(*this);
}

} // namespace fbz
