#pragma once

#include "persistence/game_settings.h"

#include <string>
#include <utility>
#include <vector>

namespace fbz::test
{

// Generous: a sanitizer build rendering in software on a busy machine starts slowly.
constexpr int kGameStartSeconds = 180;
constexpr int kGameExitMs = 120 * 1000;

// Environment variables set for the scope of a test and put back afterwards. A value of
// nullptr unsets the variable.
class ScopedEnvironment
{
  public:
    ScopedEnvironment(std::initializer_list<std::pair<std::string, const char*>> values);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> saved_;
};

std::string sourcePath(const std::string& relative);
// The target of a symbolic link, or "" when `path` is no link.
std::string linkTarget(const std::string& path);
bool isDirectory(const std::string& path);

// config.xml as the game reads it, over a record of zeros with the defaults set.
GameSettings loadConfig(const std::string& path);
// What a first config.xml must hold: the game's defaults with `songs` as the song folder.
GameSettings firstConfig(const std::string& songs);
bool sameSettings(const GameSettings& a, const GameSettings& b);

// Runs `program` to its end with its output in `outputFile`; its exit code, -1 on time-out.
int runToEnd(const std::string& program, const std::vector<std::string>& arguments,
             const std::string& outputFile, int timeoutMs);

// Starts a launcher on `display`, waits for the game's window, closes it as a window manager
// would and returns the exit code (-1 when no window came or the game did not end).
int startGameAndClose(const std::string& launcher, const std::string& display,
                      const std::string& outputFile);

} // namespace fbz::test
