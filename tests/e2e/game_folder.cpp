/*
 * Prepares a game's start folder on disk and reads back what the game stored there. The
 * constructor links the data and makes the songs folder that addSong writes into. Settings pass
 * through the game's own saveSettings and loadSettings, while scores are picked out of the raw
 * file text.
 */
#include "tests/e2e/game_folder.h"

#include "persistence/code_page_text.h"

#include <irrlicht.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>

namespace fbz::test
{

GameFolder::GameFolder()
{
    // Without the variable the data is looked for under the current directory.
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    const std::string data = std::string(source != nullptr ? source : ".") + "/data";
    if (symlink(data.c_str(), path("data").c_str()) != 0)
        return;
    mkdir(path("songs").c_str(), 0755);
}

void GameFolder::addSong(const std::string& name, const SongPlan& plan)
{
    const std::string directory = path("songs/" + name);
    mkdir(directory.c_str(), 0755);
    writeSong(directory, plan);
}

void GameFolder::copySongsDirectory(GameSettings& settings) const
{
    copyToField(path("songs").c_str(), settings.songsDirectory, sizeof(settings.songsDirectory));
}

void GameFolder::saveConfig(const GameSettings& settings) const
{
    // The null driver opens no window, so this needs no display; the device is ours to drop once
    // the file is written.
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    saveSettings(device, path("config.xml").c_str(), settings);
    device->drop();
}

GameSettings GameFolder::loadConfig() const
{
    GameSettings settings{};
    setDefaults(settings);
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    device->getLogger()->setLogLevel(irr::ELL_NONE);
    loadSettings(device, settings, path("config.xml").c_str());
    device->drop();
    return settings;
}

// song_db.xml is UTF-16LE; its attributes are ASCII, so the odd bytes can be dropped.
int GameFolder::highscore(const std::string& slotName) const
{
    const std::string bytes = read("song_db.xml");
    std::string text;
    // In UTF-16LE the low byte comes first, so 'g' is 67 00 and index 0, 2, 4 keep the letters.
    for (std::size_t i = 0; i < bytes.size(); i += 2)
        text.push_back(bytes[i]);
    std::smatch match;
    // The leading space makes the attribute name match from its start, so a longer name that
    // merely ends in slotName is not taken.
    if (!std::regex_search(text, match, std::regex(" " + slotName + "=\"(-?[0-9]+)\"")))
        return -1;
    return std::atoi(match[1].str().c_str());
}

} // namespace fbz::test
