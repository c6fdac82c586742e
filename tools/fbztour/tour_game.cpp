/*
 * Runs scripts/fretblaze as a child process in a new temporary folder and collects its exit code
 * and its text. start() makes the folder, builds the child's environment and spawns it with
 * standard output and error going to output.txt there. waitForExit() then reaps the child, and
 * output() reads that file. The destructor ends the child and deletes the folder, so output() has
 * to be called while the object lives.
 */
#include "tools/fbztour/tour_game.h"

#include "tools/xdriver/child_exit.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern char** environ;

namespace fbz::tour
{
namespace
{

constexpr mode_t kOutputMode = 0644;

// The tour's own environment, with the variables the launcher and the game read set or left
// out: a fresh home, the default game folder, sound on OpenAL Soft's null device.
std::vector<std::string> launcherEnvironment(const GameFiles& files, const std::string& home,
                                             const std::string& display)
{
    // The first four end in "=" and so match one whole name. "FRETBLAZE_" has none and drops each
    // variable that starts that way. XDG_DATA_HOME is not set again below.
    const char* const replaced[] = {
        "HOME=", "XDG_DATA_HOME=", "DISPLAY=", "ALSOFT_DRIVERS=", "FRETBLAZE_"};
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        bool keep = true;
        for (const char* prefix : replaced)
            keep = keep && std::strncmp(*variable, prefix, std::strlen(prefix)) != 0;
        if (keep)
            variables.emplace_back(*variable);
    }
    variables.push_back("HOME=" + home);
    variables.push_back("DISPLAY=" + display);
    variables.push_back("ALSOFT_DRIVERS=null");
    variables.push_back("FRETBLAZE_PROGRAM=" + files.buildDir + "/shell/fretblaze");
    variables.push_back("FRETBLAZE_CONFIG_WRITER=" + files.buildDir + "/tools/fbzconfig/fbzconfig");
    variables.push_back("FRETBLAZE_DATA=" + files.sourceDir + "/data");
    variables.push_back("FRETBLAZE_SONGS=" + files.sourceDir + "/songs");
    return variables;
}

} // namespace

TourGame::~TourGame()
{
    // With a timeout of 0, a child that still runs is killed at once. This comes before the
    // removal, so that the child no longer writes into the folder.
    waitForExit(0);
    if (!top_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(top_, ignored);
    }
}

bool TourGame::start(const GameFiles& files, const std::string& display)
{
    char pattern[] = "/tmp/fbztour-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        return false;
    top_ = pattern;
    // The song chooser shows the end of the songs folder's path: the same on every tour.
    home_ = top_ + "/home/player";
    std::error_code failed;
    if (!std::filesystem::create_directories(home_, failed))
        return false;
    const std::vector<std::string> variables = launcherEnvironment(files, home_, display);
    // These pointers reach into the strings of variables, which must stay unchanged until
    // posix_spawn returns. The list has to end in a null pointer.
    std::vector<char*> environment;
    for (const std::string& variable : variables)
        environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    const std::string launcher = files.sourceDir + "/scripts/fretblaze";
    char* arguments[] = {const_cast<char*>(launcher.c_str()), nullptr};
    posix_spawn_file_actions_t output;
    posix_spawn_file_actions_init(&output);
    posix_spawn_file_actions_addopen(&output, STDOUT_FILENO, outputPath().c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, kOutputMode);
    // Comes after the open, so that both streams share one file offset and neither overwrites the
    // other's text.
    posix_spawn_file_actions_adddup2(&output, STDOUT_FILENO, STDERR_FILENO);
    const bool started =
        posix_spawn(&pid_, launcher.c_str(), &output, nullptr, arguments, environment.data()) == 0;
    posix_spawn_file_actions_destroy(&output);
    return started;
}

int TourGame::waitForExit(int timeoutSeconds)
{
    // Nothing was started, or the child is already reaped, so a second call gives -1 and not the
    // earlier code. Passing -1 on to waitpid would wait for any child.
    if (pid_ < 0)
        return -1;
    const int code = xdriver::waitForChildExit(pid_, timeoutSeconds);
    pid_ = -1;
    return code;
}

std::string TourGame::outputPath() const
{
    return top_ + "/output.txt";
}

std::string TourGame::output() const
{
    std::ifstream file(outputPath());
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace fbz::tour
