// fbzshot: renders one highway in the middle of a song, or a page of the menu screen, with
// the art of a data folder and writes the picture. Needs an X display with OpenGL (xvfb-run
// works).
//   fbzshot [--pause] GAME_DIR OUTPUT.png [WIDTH HEIGHT]
//   fbzshot --menu PAGE GAME_DIR OUTPUT.png [WIDTH HEIGHT]
// GAME_DIR is the folder that holds data/; PAGE is one of the menu pages (settings,
// multiplayer, controls, controls-hat, serverlist, chooser, songini, password, lobby, results,
// results-match). --pause shows the pause menu of a song alone over the highway.

#include "gameplay/key.h"
#include "gameplay/note.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_assets.h"
#include "gameplay/play_background.h"
#include "gameplay/score.h"
#include "gameplay/stage.h"
#include "persistence/theme.h"
#include "tools/fbzshot/back_buffer.h"
#include "tools/fbzshot/menu_shot.h"

#include <irrlicht.h>

#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{

using namespace irr;

// One note of the scene: when it reaches the strike line, and how the player fares.
struct ScriptedNote {
    double strikeTime; // seconds
    int fret;
    bool hammerOn;
    int chord;
    double tailLength; // highway units
    enum { Pending, Hit, Missed } fate;
};

constexpr double kTravelTime = 1.2;
constexpr double kNow = 10.0;

const ScriptedNote kScript[] = {
    {9.88, 3, false, 0, 40, ScriptedNote::Missed},   {9.70, 0, false, 1, 120, ScriptedNote::Hit},
    {9.70, 2, false, 1, 120, ScriptedNote::Hit},     {9.90, 4, false, 2, 0, ScriptedNote::Hit},
    {10.15, 1, false, 3, 0, ScriptedNote::Pending},  {10.30, 2, true, 4, 0, ScriptedNote::Pending},
    {10.45, 3, true, 5, 0, ScriptedNote::Pending},   {10.65, 0, false, 6, 0, ScriptedNote::Pending},
    {10.65, 1, false, 6, 0, ScriptedNote::Pending},  {10.65, 3, false, 6, 0, ScriptedNote::Pending},
    {10.90, 4, false, 7, 90, ScriptedNote::Pending}, {11.20, 2, false, 8, 0, ScriptedNote::Pending},
    {11.30, 1, true, 9, 0, ScriptedNote::Pending},   {11.40, 0, true, 10, 0, ScriptedNote::Pending},
};

u32 ms(double seconds)
{
    return static_cast<u32>(seconds * 1000.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::string(argv[1]) == "--menu") {
        if (argc != 5 && argc != 7) {
            std::cerr << "usage: fbzshot --menu PAGE GAME_DIR OUTPUT.png [WIDTH HEIGHT]\n";
            return 2;
        }
        const u32 width = argc == 7 ? static_cast<u32>(std::atoi(argv[5])) : 1024;
        const u32 height = argc == 7 ? static_cast<u32>(std::atoi(argv[6])) : 768;
        return fbz::shot::shootMenu(argv[2], argv[3], argv[4], width, height);
    }
    const bool pause = argc >= 2 && std::string(argv[1]) == "--pause";
    if (pause) {
        --argc;
        ++argv;
    }
    if (argc != 3 && argc != 5) {
        std::cerr << "usage: fbzshot [--pause] GAME_DIR OUTPUT.png [WIDTH HEIGHT]\n"
                     "       fbzshot --menu PAGE GAME_DIR OUTPUT.png [WIDTH HEIGHT]\n";
        return 2;
    }
    const std::string output =
        argv[2][0] == '/' ? argv[2] : std::string(getcwd(nullptr, 0)) + "/" + argv[2];
    if (chdir(argv[1]) != 0) {
        std::cerr << "fbzshot: cannot enter " << argv[1] << "\n";
        return 1;
    }
    const u32 width = argc == 5 ? static_cast<u32>(std::atoi(argv[3])) : 960;
    const u32 height = argc == 5 ? static_cast<u32>(std::atoi(argv[4])) : 600;
    // Multisampled, so the gems' edges in the README picture are smooth.
    IrrlichtDevice* device = fbz::shot::openShotWindow(width, height, 4);
    if (!device)
        return 1;
    video::IVideoDriver* driver = device->getVideoDriver();
    scene::ISceneManager* scene = device->getSceneManager();
    ITimer* timer = device->getTimer();
    timer->stop();
    timer->setTime(ms(kNow - 5.0));

    fbz::preparePlayScreen(device);
    fbz::Theme theme;
    fbz::loadPlayTheme(theme, device->getFileSystem());
    fbz::setPlayFog(driver);
    gui::IGUIFont* font = device->getGUIEnvironment()->getFont("data/font.xml");
    if (!font)
        font = device->getGUIEnvironment()->getBuiltInFont();
    fbz::BackgroundImage background{};
    const bool hasBackground = fbz::loadPlayBackground(driver, static_cast<s32>(width),
                                                       static_cast<s32>(height), background);

    auto* stage = new fbz::Stage(scene->getRootSceneNode(), scene, fbz::kLocalStageId, "Player 1",
                                 font, &theme, 0, false);
    stage->drop();
    fbz::setTravelTime(*stage, kTravelTime);
    // Release every note at its time, then let the clock run to the moment of the picture,
    // judging notes as they pass the strike line.
    std::vector<std::pair<const ScriptedNote*, fbz::Note*>> released;
    for (const ScriptedNote& scripted : kScript) {
        const double release = scripted.strikeTime - kTravelTime;
        timer->setTime(ms(release));
        scene->getRootSceneNode()->OnAnimate(timer->getTime());
        fbz::Note* note = fbz::releaseNote(*stage, scripted.fret, scripted.hammerOn, scripted.chord,
                                           scripted.tailLength, kTravelTime, scripted.strikeTime);
        released.emplace_back(&scripted, note);
    }
    timer->setTime(ms(kNow));
    scene->getRootSceneNode()->OnAnimate(timer->getTime());
    for (auto [scripted, note] : released) {
        if (scripted->fate == ScriptedNote::Hit) {
            note->markHit();
            if (note->getPosition().Z + note->tailLength > fbz::kStrikeDepth)
                stage->fretKeys[note->fret]->startGlow();
            fbz::recordHit(stage->highway.score);
        } else if (scripted->fate == ScriptedNote::Missed) {
            note->markMissed();
            fbz::recordPassedNote(stage->highway.score);
        }
    }
    stage->highway.score.score = 1234.0;
    stage->fretKeys[0]->setPressed(true);
    stage->fretKeys[2]->setPressed(true);

    gui::IGUIEnvironment* environment = device->getGUIEnvironment();
    fbz::SongPause paused;
    fbz::openPauseMenu(paused, true);
    if (pause) {
        environment->getSkin()->setFont(environment->getFont("data/guifont.xml"));
        fbz::Theme menuTheme;
        if (fbz::loadMenuTheme(menuTheme, device->getFileSystem())) {
            for (int i = 0; i < fbz::kMenuColorCount; ++i) {
                if (menuTheme.menuColors[i])
                    environment->getSkin()->setColor(static_cast<gui::EGUI_DEFAULT_COLOR>(i),
                                                     *menuTheme.menuColors[i]);
            }
        }
        auto* menu = new fbz::PauseMenu(environment, environment->getRootGUIElement(), true, paused,
                                        font, timer);
        menu->follow();
        menu->drop();
    }
    // The same frame drawn a few times, so the glow and the window have settled.
    video::IImage* shot = nullptr;
    for (int frame = 0; frame < 3 && device->run(); ++frame) {
        driver->beginScene(true, true, theme.bgColor.value_or(video::SColor(0xff000000)));
        if (hasBackground)
            driver->draw2DImage(background.texture,
                                core::position2d<s32>(background.x, background.y));
        const auto lines = fbz::hudLines(stage->highway.score, stage->playerName);
        for (std::size_t i = 0; i < lines.size(); ++i)
            font->draw(lines[i].c_str(),
                       core::rect<s32>(10, static_cast<s32>(i) * 27, static_cast<s32>(width), 400),
                       theme.fontColor.value_or(video::SColor(0xffffffff)));
        scene->drawAll();
        environment->drawAll();
        if (frame == 2)
            shot = fbz::shot::readBackBuffer(driver, width, height);
        driver->endScene();
    }
    const bool written = shot && driver->writeImageToFile(shot, output.c_str());
    if (shot)
        shot->drop();
    device->drop();
    if (!written) {
        std::cerr << "fbzshot: could not write " << output << "\n";
        return 1;
    }
    std::cout << "wrote " << output << "\n";
    return 0;
}
