/*
 * Gives a test a scratch folder and runs the game in it as a child process. The child moves into
 * the folder, sends its output to files there and then becomes the game, so the test reads what it
 * wrote through the folder. Declare the folder before the process: destruction runs backwards, and
 * the game has then ended before its folder goes.
 */
#include "game_process.h"

#include "tools/xdriver/child_exit.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fbz::test
{

StartFolder::StartFolder()
{
    char pattern[] = "/tmp/fbz_start_XXXXXX";
    if (mkdtemp(pattern) != nullptr)
        directory_ = pattern;
}

StartFolder::~StartFolder()
{
    if (!directory_.empty()) {
        const std::string command = "rm -rf '" + directory_ + "'";
        if (std::system(command.c_str()) != 0)
            return;
    }
}

std::string StartFolder::read(const std::string& name) const
{
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void StartFolder::write(const std::string& name, const std::string& bytes) const
{
    std::ofstream out(path(name), std::ios::binary);
    out << bytes;
}

GameProcess::GameProcess(const StartFolder& folder, const std::string& display,
                         const std::vector<std::pair<std::string, std::string>>& environment)
{
    const char* build = std::getenv("FBZ_BINARY_DIR");
    const std::string game = std::string(build != nullptr ? build : ".") + "/shell/fretblaze";
    pid_ = fork();
    // The parent leaves here, also after a failed fork, whose -1 makes waitForExit return -1 at
    // once.
    if (pid_ != 0)
        return;
    if (chdir(folder.directory().c_str()) != 0)
        _exit(126);
    const int out = open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    setenv("DISPLAY", display.c_str(), 1);
    for (const auto& [name, value] : environment)
        setenv(name.c_str(), value.c_str(), 1);
    execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails; _exit skips the exit handlers copied from the test.
    _exit(127);
}

GameProcess::~GameProcess()
{
    if (pid_ > 0)
        waitForExit(0);
}

int GameProcess::waitForExit(int timeoutSeconds)
{
    if (pid_ <= 0)
        return -1;
    const int code = xdriver::waitForChildExit(pid_, timeoutSeconds);
    // Forgets the child, so the destructor does not wait for it twice.
    pid_ = -1;
    return code;
}

} // namespace fbz::test
