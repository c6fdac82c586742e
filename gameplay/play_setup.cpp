#include "gameplay/play_setup.h"

#include "gameplay/highway_layout.h"
#include "gameplay/play_assets.h"
#include "gameplay/play_background.h"
#include "gameplay/sound_stream.h"
#include "gameplay/stage.h"
#include "gameplay/theme.h"
#include "persistence/game_settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>

namespace fbz
{

using namespace irr;

namespace
{

constexpr int kFailSoundCount = 6;

} // namespace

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

PlayResources* createPlayResources(IrrlichtDevice* device, sound::System* soundSystem,
                                   const GameSettings& settings)
{
    auto* resources = new PlayResources;
    resources->device = device;
    resources->driver = device->getVideoDriver();
    resources->guiEnvironment = device->getGUIEnvironment();
    resources->sceneManager = device->getSceneManager();
    const core::dimension2d<u32> screen = resources->driver->getCurrentRenderTargetSize();
    resources->screenWidth = static_cast<s32>(screen.Width);
    resources->screenHeight = static_cast<s32>(screen.Height);
    resources->soundSystem = soundSystem;
    resources->errorVolume = settings.errorVolume;

    auto* theme = new Theme;
    loadPlayTheme(*theme, device->getFileSystem());
    resources->theme = theme;
    setPlayFog(resources->driver);
    resources->font = resources->guiEnvironment->getFont("data/font.xml");
    if (!resources->font) {
        std::cout << "font not found" << std::endl;
        resources->font = resources->guiEnvironment->getBuiltInFont();
    }
    if (soundSystem)
        resources->failSounds = loadFailSounds(*soundSystem);
    BackgroundImage background{};
    if (loadPlayBackground(resources->driver, resources->screenWidth, resources->screenHeight,
                           background))
        resources->backgroundImages.push_back(background);
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    return resources;
}

void playFailSound(PlayResources& resources)
{
    if (resources.failSounds.empty())
        return;
    const std::size_t index = static_cast<std::size_t>(std::rand()) % resources.failSounds.size();
    resources.failSounds[index]->play();
}

void buildStages(PlayResources& resources, const GameSettings& settings, std::int32_t ownId,
                 std::vector<StagePlayer> players)
{
    scene::ISceneNode* root = resources.sceneManager->getRootSceneNode();
    resources.localStage =
        new Stage(root, resources.sceneManager, kLocalStageId, settings.playerName, resources.font,
                  resources.theme, settings.instrument, settings.leftHanded);
    resources.localStage->drop();
    std::sort(players.begin(), players.end(),
              [](const StagePlayer& a, const StagePlayer& b) { return a.id < b.id; });
    int index = 0;
    for (const StagePlayer& player : players) {
        if (player.id == ownId || player.id == 0 || resources.otherStages.count(player.id))
            continue;
        Stage* stage =
            new Stage(root, resources.sceneManager, -1, player.name.c_str(), resources.font,
                      resources.theme, player.instrument, settings.leftHanded);
        stage->drop();
        setStageX(*stage, kStageSpacing * static_cast<float>(++index));
        resources.otherStages[player.id] = stage;
    }
    const auto placements =
        placeHighways(index, resources.screenWidth, resources.screenHeight,
                      static_cast<HighwayLayout>(std::clamp(settings.showPlayer2, 0, 2)));
    applyPlacement(*resources.localStage, placements[0]);
    std::size_t next = 1;
    for (auto& entry : resources.otherStages)
        applyPlacement(*entry.second, placements[next++]);
}

void removeStages(PlayResources& resources)
{
    if (resources.localStage)
        resources.localStage->remove();
    resources.localStage = nullptr;
    for (auto& entry : resources.otherStages)
        entry.second->remove();
    resources.otherStages.clear();
}

} // namespace fbz
