/*
 * Polls a child process until it ends or the time is up, and reaps it in both cases so that no
 * zombie stays behind.
 */
#include "tools/xdriver/child_exit.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

namespace fbz::xdriver
{
namespace
{

constexpr auto kExitPoll = std::chrono::milliseconds(50);

} // namespace

int waitForChildExit(pid_t child, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    // WNOHANG gives 0 while the child runs. Asking before looking at the clock lets a timeout of 0
    // still collect the code of a child that has already ended.
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(kExitPoll);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace fbz::xdriver
