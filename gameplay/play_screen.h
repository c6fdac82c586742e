#pragma once

#include "gameplay/play_background.h"

#include <irrlicht.h>

#include <cstdint>
#include <map>
#include <vector>

namespace fbz
{

namespace sound
{
class System;
}
class JoystickReader;
class Stage;
struct SoundStream;
struct Theme;

// The play screen, built once at start-up and held by the game: the engine, the screen's
// dressing, its font and theme, and the highways of the song now on it. Main thread only.
struct PlayScreen {
    irr::video::IVideoDriver* driver = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    std::int32_t screenWidth = 0; // render target size at start-up
    std::int32_t screenHeight = 0;
    std::vector<SoundStream*> failSounds;
    std::vector<BackgroundImage> backgroundImages;
    irr::gui::IGUIFont* font = nullptr;
    const Theme* theme = nullptr;
    sound::System* soundSystem = nullptr;
    float errorVolume = 0.0f;            // volume of the player's stem after a miss
    JoystickReader* joysticks = nullptr; // read at every frame when set
    // The highways, built by the play phase for each song and removed after it.
    Stage* localStage = nullptr;
    std::map<std::int32_t, Stage*> otherStages; // by player id, ascending
};

} // namespace fbz
