/*
 * Draws one page of the game's menu off a script and saves it as a picture, with the result as a
 * process exit status. shootMenu checks the page name, enters the game folder to load the theme,
 * fonts and background, then moves to a scratch folder before it builds the menu. openPage puts
 * the menu's own windows into the wanted state, and the third drawn frame is read back and
 * written. The working directory changes twice on the way, so the place of each step that uses a
 * relative path matters.
 */
#include "tools/fbzshot/menu_shot.h"

#include "menus/gui_controls_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/gui_server_list.h"
#include "menus/menu_ids.h"
#include "persistence/action_input.h"
#include "persistence/game_settings.h"
#include "persistence/theme.h"
#include "platform/display/display_modes.h"
#include "platform/joystick/joystick_events.h"
#include "tools/fbzshot/back_buffer.h"
#include "tools/fbzshot/lobby_shots.h"
#include "tools/fbzshot/results_shots.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <unistd.h>

namespace fbz::shot
{
namespace
{

using namespace irr;

// Settings a player might have: a name, a server to join.
void playerSettings(GameSettings& settings)
{
    // Zeroed before the defaults, so a field that setDefaults does not write holds zero rather
    // than whatever was on the stack.
    std::memset(&settings, 0, sizeof(settings));
    setDefaults(settings);
    std::strcpy(settings.playerName, "Axel Strummer");
    std::strcpy(settings.serverName, "Friday Night Jam");
    std::strcpy(settings.serverAddress, "192.168.1.20");
    settings.netMode = 1;
    settings.volume = 0.8f;
    settings.speedMultiplier = 1.5f;
}

// A guitar's strum bar on its hat's vertical axis 7, captured as a player does it: a click on
// the Strum 1 box and the bar pushed up, a click on Strum 2 and the bar pushed down.
void captureHatStrum(GUIControlsDialog& dialog, gui::IGUIEnvironment* environment)
{
    constexpr std::uint8_t kHatVertical = 7;
    // 32767 rather than 32768, so that both ends fit a std::int16_t; the negated value is a
    // constant in range, which the braces below accept without a cast.
    constexpr std::int16_t kHatEnd = 32767;
    dialog.setVisible(true);
    dialog.getParent()->bringToFront(&dialog);
    const struct {
        int action;
        std::int16_t value;
    } pushes[] = {{kStrum1, -kHatEnd}, {kStrum2, kHatEnd}};
    for (const auto& push : pushes) {
        // The focus stands in for the click and has to be on the box before the motion arrives.
        // The events go straight to the dialog, not through the environment.
        environment->setFocus(dialog.box(static_cast<std::size_t>(push.action)));
        dialog.OnEvent(axisMotionEvent({0, kHatVertical, push.value}));
        // Back to the centre after each push, so the second push starts from rest and not from the
        // opposite end.
        dialog.OnEvent(axisMotionEvent({0, kHatVertical, 0}));
    }
    environment->setFocus(&dialog);
}

// The tests are separate ifs, not an else chain, because pages build on each other: "password"
// passes through the server list and its rows before the prompt opens. Later blocks raise their
// windows over earlier ones, so their order decides what lies on top.
void openPage(const std::string& page, GUIMainMenu& menu, gui::IGUIEnvironment* environment,
              const std::string& scratch, SongResults& results)
{
    if (page == "results" || page == "results-match")
        openResultsPage(menu, results, page == "results-match");
    if (page == "chooser")
        openChooserPage(menu, scratch);
    if (page == "lobby")
        openLobbyPage(menu);
    if (page == "songini")
        openSongIniPage(menu, scratch);
    // The controls pages show the settings window first, so it lies behind the dialog. For
    // "controls-hat" captureHatStrum raises the dialog itself.
    if (page == "settings" || page == "controls" || page == "controls-hat") {
        menu.settingsWindow()->setVisible(true);
        menu.bringToFront(menu.settingsWindow());
    }
    if (page == "controls") {
        menu.controlsDialog()->setVisible(true);
        menu.bringToFront(menu.controlsDialog());
        environment->setFocus(menu.controlsDialog()->box(1));
    }
    if (page == "controls-hat")
        captureHatStrum(*menu.controlsDialog(), environment);
    if (page == "multiplayer" || page == "serverlist" || page == "password") {
        menu.serverList()->setVisible(true);
        menu.bringToFront(menu.serverList());
    }
    if (page == "multiplayer") {
        menu.multiplayerWindow()->setVisible(true);
        menu.bringToFront(menu.multiplayerWindow());
        menu.passwordEdit()->setText(L"friday");
        environment->setFocus(menu.portEdit());
    }
    if (page == "serverlist" || page == "multiplayer" || page == "password") {
        menu.serverList()->addServerRow("Friday Night Jam", "2", "4", "0.900000",
                                        "192.168.1.20:50505");
        menu.serverList()->addServerRow("Axel's Basement", "1", "8", "0.900000", "10.0.0.7:6000");
        menu.serverList()->setText(L"2 servers found");
        menu.serverList()->table()->setSelected(0);
    }
    // A double click on a private server that refused the password.
    if (page == "password") {
        menu.askForPassword(L"192.168.1.20:50505");
        // getElementFromId searches direct children only by default and its result is used at
        // once, so the box must sit directly in the prompt when askForPassword returns.
        menu.passwordPrompt()->getElementFromId(menu_id::kPasswordPromptBox)->setText(L"fri");
    }
}

} // namespace

int shootMenu(const char* page, const char* gameDir, const char* output, u32 width, u32 height)
{
    const std::string which = page;
    // These names must match the ones openPage tests. A name accepted here but not handled there
    // would give a picture of the bare main menu. The check runs before a folder or window is
    // touched.
    if (which != "settings" && which != "multiplayer" && which != "controls" &&
        which != "controls-hat" && which != "serverlist" && which != "chooser" &&
        which != "lobby" && which != "results" && which != "results-match" && which != "songini" &&
        which != "password") {
        std::cerr << "fbzshot: unknown menu page " << which << "\n";
        return 2;
    }
    // Made absolute before the first chdir: "out.png" given in /home/me becomes /home/me/out.png.
    // Resolved later, it would land in the game folder or in the scratch folder that is deleted at
    // the end.
    const std::string target =
        output[0] == '/' ? output : std::string(getcwd(nullptr, 0)) + "/" + output;
    if (chdir(gameDir) != 0) {
        std::cerr << "fbzshot: cannot enter " << gameDir << "\n";
        return 1;
    }
    IrrlichtDevice* device = openShotWindow(width, height);
    if (!device)
        return 1;
    video::IVideoDriver* driver = device->getVideoDriver();
    gui::IGUIEnvironment* environment = device->getGUIEnvironment();

    GameSettings settings;
    playerSettings(settings);
    Theme theme;
    loadMenuTheme(theme, device->getFileSystem());
    // The menu finds its font and background in the engine's caches under the names it
    // asks for; its song chooser keeps a song database in the working directory, which
    // is a scratch folder here rather than the game folder.
    environment->getFont("data/guifont.xml");
    environment->getFont("data/font.xml");
    video::ITexture* background = driver->getTexture("data/menu.jpg");
    // A writable array, since mkdtemp replaces the X's in place; afterwards it holds the real
    // folder name that openPage and the cleanup use.
    char scratch[] = "/tmp/fbzshot_XXXXXX";
    if (mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
        std::cerr << "fbzshot: no scratch folder\n";
        device->drop();
        return 1;
    }
    const std::vector<DisplayMode> modes = {
        {640, 480, 24}, {800, 600, 24}, {1024, 768, 24}, {1280, 1024, 24}};
    settings.videoMode = 2;
    // The menu receives the address of settings, so settings has to outlive it. The creator's own
    // reference is the one released by drop() below.
    auto* menu = new GUIMainMenu(nullptr, modes, environment, environment->getRootGUIElement(),
                                 &settings, theme, background);
    menu->loadSettingsIntoMenu();
    SongResults results;
    openPage(which, *menu, environment, scratch, results);

    video::IImage* shot = nullptr;
    // Up to three frames are drawn and only the last is kept. If run() returns false earlier, shot
    // stays null and the function ends with status 1.
    for (int frame = 0; frame < 3 && device->run(); ++frame) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        environment->drawAll();
        // Read before endScene, because the contents of a back buffer are not guaranteed once it
        // has been presented.
        if (frame == 2)
            shot = readBackBuffer(driver, width, height);
        driver->endScene();
    }
    const bool written = shot && driver->writeImageToFile(shot, target.c_str());
    if (shot)
        shot->drop();
    menu->drop();
    device->drop();
    std::error_code ignored;
    // The error_code overload does not throw on a file system error, and a folder left behind does
    // not change the exit status.
    std::filesystem::remove_all(scratch, ignored);
    if (!written) {
        std::cerr << "fbzshot: could not write " << target << "\n";
        return 1;
    }
    std::cout << "wrote " << target << "\n";
    return 0;
}

} // namespace fbz::shot
