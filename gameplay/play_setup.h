#pragma once

#include "gameplay/play_screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace irr
{
class IrrlichtDevice;
}

namespace fbz
{

struct GameSettings;

// Makes the play screen at start-up: the play theme (data/theme.xml completed from the
// defaults, or the defaults), the fog, the HUD font, the fail sounds and the background,
// and seeds the random generator. They live until the process ends.
PlayScreen* createPlayScreen(irr::IrrlichtDevice* device, sound::System* soundSystem,
                             const GameSettings& settings);

// Opens data/fiba1.ogg, data/fiba2.ogg, ... up to 6, stopping at the first that does not
// load.
std::vector<SoundStream*> loadFailSounds(sound::System& soundSystem);

// Plays one of the fail sounds, chosen at random; nothing without fail sounds.
void playFailSound(PlayScreen& screen);

// A player whose highway is shown besides the local one.
struct StagePlayer {
    std::int32_t id;
    std::string name; // narrow text in the user's code page
    std::int32_t instrument;
};

// Builds the local stage and one stage for every other player (skipping ownId, id 0 and
// repeated ids) in ascending id order, placed on the screen by the show_player2 setting.
void buildStages(PlayScreen& screen, const GameSettings& settings, std::int32_t ownId,
                 std::vector<StagePlayer> players);

// Takes every stage out of the scene.
void removeStages(PlayScreen& screen);

} // namespace fbz
