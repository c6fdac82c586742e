#pragma once

#include "charts/play_choices.h"
#include "gameplay/song_pause.h"
#include "gameplay/song_timeline.h"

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
struct Chart;
class PauseMenu;
class Stage;
struct SoundStream;
struct Theme;

// A background image of the play screen, drawn at the start of every frame.
struct BackgroundImage {
    irr::video::ITexture* texture = nullptr;
    std::int32_t x = 0;
    std::int32_t y = 0;
};

// The long-lived play context held by the game: engine pointers, the play screen's dressing,
// and the state of the song being played. Main thread only.
struct PlayResources {
    irr::video::IVideoDriver* driver = nullptr;
    irr::gui::IGUIEnvironment* guiEnvironment = nullptr;
    irr::IrrlichtDevice* device = nullptr;
    irr::scene::ISceneManager* sceneManager = nullptr;
    std::uint8_t showOthers = 0;            // the other players' highways are shown in this song
    std::int32_t localInstrument = kGuitar; // kGuitar or kBass
    std::int32_t screenWidth = 0;           // render target size at start-up
    std::int32_t screenHeight = 0;
    Chart* chart = nullptr;
    std::vector<SoundStream*> failSounds;
    std::vector<BackgroundImage> backgroundImages;
    irr::gui::IGUIFont* font = nullptr;
    const Theme* theme = nullptr;
    sound::System* soundSystem = nullptr;
    Stage* localStage = nullptr;
    std::map<std::int32_t, Stage*> otherStages; // by player id, ascending
    std::uint8_t songRunning = 1; // cleared by the menu or the network to stop the song
    std::uint8_t cooperative = 0;
    float errorVolume = 0.0f; // volume of the player's stem after a miss
    // The song's stems while it plays; the play phase clears them when it ends, also after a
    // song that never started, so a late score report finds nothing to turn down.
    SoundStream* playerStem = nullptr;
    SoundStream* otherStem = nullptr;
    double speedMultiplier = 1.0; // effective, at least 1.0
    double songClock = 0.0;       // seconds since the lead-in started
    // The local player's hits and misses along the song, in song time (from the audio start).
    SongTimeline timeline;
    // Seconds the player hears the song late (strums are judged that much earlier) and sees
    // the screen late (notes are drawn that much ahead); set by the play phase.
    double audioDelay = 0.0;
    double videoDelay = 0.0;
    // The pause menu of the song; alone (canStop) it stops the song, in a match it does not.
    SongPause pause;
    bool canStop = false;
    PauseMenu* pauseMenu = nullptr; // shows `pause` over the song; none without one
};

} // namespace fbz
