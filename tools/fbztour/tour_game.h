#pragma once
// The game as a new player starts it: the launcher in a home folder of its own, so the game
// folder, its config.xml and the demo song links are made afresh by the launcher.
#include <sys/types.h>

#include <string>

namespace fbz::tour
{

// Where the launcher finds the game's files.
struct GameFiles {
    std::string sourceDir; // holds scripts/fretblaze, data/ and songs/
    std::string buildDir;  // holds shell/fretblaze and tools/fbzconfig/fbzconfig
};

class TourGame
{
  public:
    TourGame() = default;
    // Ends the game if it still runs and removes the home folder.
    ~TourGame();
    TourGame(const TourGame&) = delete;
    TourGame& operator=(const TourGame&) = delete;

    // Starts the launcher on the display with a new, empty home folder.
    bool start(const GameFiles& files, const std::string& display);
    // The game's exit code, or -1 when it did not end within timeoutSeconds (it is then
    // killed) or ended on a signal.
    int waitForExit(int timeoutSeconds);
    // What the launcher and the game wrote to their standard output and error.
    std::string output() const;

  private:
    std::string outputPath() const;

    std::string top_; // the temporary folder: the home folder and the game's output
    std::string home_;
    pid_t pid_ = -1;
};

} // namespace fbz::tour
