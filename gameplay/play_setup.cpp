/*
 * Assembles the play screen at start-up and puts the highways of a song on it. createPlayScreen
 * fills in what outlasts a song, while buildStages and removeStages work as a pair around each
 * one. The stages belong to the scene graph and PlayScreen holds plain pointers to them, so
 * removeStages has to run before the next buildStages, which overwrites localStage and skips ids
 * still in otherStages.
 */
#include "gameplay/play_setup.h"

#include "gameplay/highway_layout.h"
#include "gameplay/play_assets.h"
#include "gameplay/play_background.h"
#include "gameplay/stage.h"
#include "persistence/game_settings.h"
#include "persistence/theme.h"
#include "platform/log/log_sink.h"
#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace fbz
{

using namespace irr;

namespace
{

constexpr int kFailSoundCount = 6;

} // namespace

// A gap in the numbering ends the list: with files 1, 2 and 4 present, two sounds are loaded. The
// caller owns the returned streams.
std::vector<SoundStream*> loadFailSounds(sound::System& soundSystem)
{
    std::vector<SoundStream*> sounds;
    char path[32];
    for (int i = 1; i <= kFailSoundCount; ++i) {
        std::snprintf(path, sizeof path, "data/fiba%d.ogg", i);
        auto* sound = new SoundStream(soundSystem);
        if (!sound->open(path, false)) {
            delete sound;
            break;
        }
        sounds.push_back(sound);
    }
    return sounds;
}

PlayScreen* createPlayScreen(IrrlichtDevice* device, sound::System* soundSystem,
                             const GameSettings& settings)
{
    auto* screen = new PlayScreen;
    screen->device = device;
    screen->driver = device->getVideoDriver();
    screen->guiEnvironment = device->getGUIEnvironment();
    screen->sceneManager = device->getSceneManager();
    const core::dimension2d<u32> size = screen->driver->getCurrentRenderTargetSize();
    screen->screenWidth = static_cast<s32>(size.Width);
    screen->screenHeight = static_cast<s32>(size.Height);
    screen->soundSystem = soundSystem;
    screen->errorVolume = settings.errorVolume;

    auto* theme = new Theme;
    loadPlayTheme(*theme, device->getFileSystem());
    screen->theme = theme;
    setPlayFog(screen->driver);
    // Stages are later built with this font, so a missing file falls back to the engine's built-in
    // one.
    screen->font = screen->guiEnvironment->getFont("data/font.xml");
    if (!screen->font) {
        consoleLog().write(LogStream::Output, "font not found");
        screen->font = screen->guiEnvironment->getBuiltInFont();
    }
    // Without a sound system the list stays empty, which playFailSound accepts.
    if (soundSystem)
        screen->failSounds = loadFailSounds(*soundSystem);
    BackgroundImage background{};
    if (loadPlayBackground(screen->driver, screen->screenWidth, screen->screenHeight, background))
        screen->backgroundImages.push_back(background);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return screen;
}

void playFailSound(PlayScreen& screen)
{
    // Also keeps the modulo below from dividing by zero.
    if (screen.failSounds.empty())
        return;
    const std::size_t index = static_cast<std::size_t>(std::rand()) % screen.failSounds.size();
    screen.failSounds[index]->play();
}

void buildStages(PlayScreen& screen, const GameSettings& settings, std::int32_t ownId,
                 std::vector<StagePlayer> players)
{
    scene::ISceneNode* root = screen.sceneManager->getRootSceneNode();
    screen.localStage =
        new Stage(root, screen.sceneManager, kLocalStageId, settings.playerName, screen.font,
                  screen.theme, settings.instrument, settings.leftHanded);
    // Gives up the creating reference; from here the parent node's reference keeps the stage
    // alive.
    screen.localStage->drop();
    // Ascending order makes the slots counted below match the map's iteration order, on which the
    // placements at the end rely. With ids 7, 3 and own id 5, player 3 gets slot 1 and player 7
    // slot 2. Among entries repeating an id, which one is kept is unspecified, as the sort is not
    // stable.
    std::sort(players.begin(), players.end(),
              [](const StagePlayer& a, const StagePlayer& b) { return a.id < b.id; });
    int index = 0;
    for (const StagePlayer& player : players) {
        if (player.id == ownId || player.id == 0 || screen.otherStages.count(player.id))
            continue;
        Stage* stage = new Stage(root, screen.sceneManager, -1, player.name.c_str(), screen.font,
                                 screen.theme, player.instrument, settings.leftHanded);
        stage->drop();
        // Counted up after the skips, so a skipped player leaves no empty slot between highways.
        setStageX(*stage, kStageSpacing * static_cast<float>(++index));
        screen.otherStages[player.id] = stage;
    }
    // By now index is the number of other stages. The setting is clamped before the cast, so a
    // stored 7 acts as 2.
    const auto placements =
        placeHighways(index, screen.screenWidth, screen.screenHeight,
                      static_cast<HighwayLayout>(std::clamp(settings.showPlayer2, 0, 2)));
    // Entry 0 is the local highway's; the others follow from 1.
    applyPlacement(*screen.localStage, placements[0]);
    std::size_t next = 1;
    for (auto& entry : screen.otherStages)
        applyPlacement(*entry.second, placements[next++]);
}

// Can be called with no stages built. The pointers are cleared because no reference is held here
// that would keep a removed stage alive.
void removeStages(PlayScreen& screen)
{
    if (screen.localStage)
        screen.localStage->remove();
    screen.localStage = nullptr;
    for (auto& entry : screen.otherStages)
        entry.second->remove();
    screen.otherStages.clear();
}

} // namespace fbz
