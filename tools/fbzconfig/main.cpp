// fbzconfig CONFIG_PATH SONGS_DIR: writes a first config.xml for a new player with the game's
// own defaults and writer, only the song folder set to SONGS_DIR, so the song chooser opens
// on the songs. The launcher calls it when the game folder has no config.xml yet.
// Exit status: 0 written, 1 not written, 2 bad arguments.

#include "persistence/game_settings.h"

#include <irrlicht.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{

constexpr int kExitNotWritten = 1;
constexpr int kExitBadArguments = 2;

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fbzconfig CONFIG_PATH SONGS_DIR\n");
        return kExitBadArguments;
    }
    const char* songs = argv[2];
    // The settings keep the folder in a fixed field; a longer one would be cut and point
    // somewhere else.
    if (std::strlen(songs) >= fbz::kPathSize) {
        std::fprintf(stderr, "fbzconfig: the song folder's path is too long: %s\n", songs);
        return kExitNotWritten;
    }
    fbz::GameSettings settings = {};
    fbz::setDefaults(settings);
    std::strncpy(settings.songsDirectory, songs, sizeof(settings.songsDirectory) - 1);
    // A quiet engine: the launcher's output is the game's.
    irr::SIrrlichtCreationParameters quiet;
    quiet.DriverType = irr::video::EDT_NULL;
    quiet.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(quiet);
    if (device == nullptr)
        return kExitNotWritten;
    fbz::saveSettings(device, argv[1], settings);
    device->drop();
    struct stat written;
    if (stat(argv[1], &written) != 0 || written.st_size == 0) {
        std::fprintf(stderr, "fbzconfig: could not write %s\n", argv[1]);
        return kExitNotWritten;
    }
    return 0;
}
