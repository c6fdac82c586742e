#pragma once
// A folder to start a game from, as a player's game folder: the game's data, a songs folder
// with songs made in code, and a config.xml with the settings a test chooses.
#include "persistence/game_settings.h"
#include "tests/harness/song_files.h"
#include "tests/shell/game_process.h"

#include <string>

namespace fbz::test
{

class GameFolder : public StartFolder
{
  public:
    GameFolder();
    // Writes "songs/<name>" with the song.
    void addSong(const std::string& name, const SongPlan& plan = {});
    // config.xml from the defaults, changed by `change`.
    template <typename Change> void writeConfig(Change change)
    {
        GameSettings settings{};
        setDefaults(settings);
        copySongsDirectory(settings);
        change(settings);
        saveConfig(settings);
    }
    // config.xml as the game reads it, from the defaults.
    GameSettings loadConfig() const;
    // The best score stored for a song in song_db.xml under `slotName` (e.g. "guit_medium"),
    // -1 when there is none.
    int highscore(const std::string& slotName) const;

  private:
    void copySongsDirectory(GameSettings& settings) const;
    void saveConfig(const GameSettings& settings) const;
};

} // namespace fbz::test
