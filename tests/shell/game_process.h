#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace fbz::test
{

// A temporary folder to start the game from, removed afterwards.
class StartFolder
{
  public:
    StartFolder();
    ~StartFolder();
    StartFolder(const StartFolder&) = delete;
    StartFolder& operator=(const StartFolder&) = delete;

    std::string path(const std::string& name) const { return directory_ + "/" + name; }
    const std::string& directory() const { return directory_; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& bytes) const;

  private:
    std::string directory_;
};

// The built game started from a folder on an X display, its standard output and standard
// error in that folder's "stdout.txt" and "stderr.txt".
class GameProcess
{
  public:
    // environment: variables set for the game on top of the test's own.
    GameProcess(const StartFolder& folder, const std::string& display,
                const std::vector<std::pair<std::string, std::string>>& environment = {});
    ~GameProcess();
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // The exit code, or -1 when the game did not end within timeoutSeconds (it is then
    // killed) or ended on a signal.
    int waitForExit(int timeoutSeconds);
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

} // namespace fbz::test
