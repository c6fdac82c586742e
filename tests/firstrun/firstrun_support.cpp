/*
 * Helpers that give a test its own environment, run programs as children and examine what they
 * leave behind: links, folders and config.xml. ScopedEnvironment has to be in place before a child
 * starts, and the game launch here does that for DISPLAY. The loaded and the expected settings
 * both start as zeroed records with defaults, because sameSettings compares raw bytes, padding and
 * unused string tails included.
 */
#include "firstrun_support.h"

#include "tests/shell/x_server.h"
#include "tests/support/child_process.h"

#include <irrlicht.h>

#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fbz::test
{

ScopedEnvironment::ScopedEnvironment(
    std::initializer_list<std::pair<std::string, const char*>> values)
{
    for (const auto& [name, value] : values) {
        const char* previous = std::getenv(name.c_str());
        // The flag tells an unset variable from one set to an empty string. The value is copied
        // now because the setenv or unsetenv below may invalidate getenv's pointer.
        saved_.push_back({name, {previous != nullptr, previous != nullptr ? previous : ""}});
        if (value != nullptr)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment()
{
    // Newest first, so a name listed twice gets its oldest value back: with A=1 set to 2 and then
    // 3, the saved values are 1 and 2, and 1 is restored last.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
        if (it->second.first)
            setenv(it->first.c_str(), it->second.second.c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
}

std::string sourcePath(const std::string& relative)
{
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/" + relative;
}

std::string linkTarget(const std::string& path)
{
    char target[4096];
    // readlink adds no terminating zero, so its length bounds the string; a failure gives -1 and
    // thus "".
    const ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

bool isDirectory(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

GameSettings loadConfig(const std::string& path)
{
    GameSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    setDefaults(settings);
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    loadSettings(device, settings, path.c_str());
    device->drop();
    return settings;
}

GameSettings firstConfig(const std::string& songs)
{
    GameSettings settings;
    std::memset(&settings, 0, sizeof(settings));
    setDefaults(settings);
    std::memset(settings.songsDirectory, 0, sizeof(settings.songsDirectory));
    // Stopping one byte short keeps the final zero from the memset; a longer path is cut.
    std::strncpy(settings.songsDirectory, songs.c_str(), sizeof(settings.songsDirectory) - 1);
    return settings;
}

bool sameSettings(const GameSettings& a, const GameSettings& b)
{
    return std::memcmp(&a, &b, sizeof(GameSettings)) == 0;
}

int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& outputFile, int timeoutMs)
{
    ChildProcess child(program, arguments, outputFile);
    return child.waitForExit(timeoutMs);
}

int startGameAndClose(const std::string& launcher, const std::string& display,
                      const std::string& outputFile)
{
    // Declared before the child, so DISPLAY is restored only after the game object is gone.
    ScopedEnvironment onDisplay({{"DISPLAY", display.c_str()}});
    ChildProcess game(launcher, {}, outputFile);
    WindowInfo window;
    if (!waitForWindow(display, "Fretblaze", kGameStartSeconds, window))
        return -1; // the child goes with its object
    requestClose(display, window.id);
    return game.waitForExit(kGameExitMs);
}

} // namespace fbz::test
