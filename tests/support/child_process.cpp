/*
 * Runs a program with posix_spawn and talks to it over pipes without a reader thread. pump moves
 * what has arrived into pending text and splitLines cuts that into lines; the line getters and
 * both waits rely on it. A child that writes a lot therefore blocks on a full pipe until the test
 * waits or asks for lines. exitCode_ stays -2 until waitForExit has reaped the child, and the
 * destructor goes by that mark.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

// POSIX leaves this declaration to the program. Passing it on gives the child the test's
// environment.
extern char** environ;

namespace fbz::test
{

namespace
{

// A child whose pipes have both hung up is looked at again after this pause, not at once.
constexpr std::chrono::milliseconds kHungUpPause{10};

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative time as no limit. The last fraction of a
// millisecond rounds down to 0, which callers treat as time-out.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                           const std::string& outputFile)
{
    int in[2], out[2], err[2];
    // Close-on-exec keeps the parent's ends out of the child, which would otherwise hold the write
    // end of its own input and never see it close. The copies made by dup2 do not inherit the
    // flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (outputFile.empty()) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Duplicating the opened file gives both streams one write offset, so neither overwrites
        // the other. This has to come after the open.
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn returns an error number and may leave pid_ undefined on failure, so -1 is put
    // back for running().
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid_ = -1;
    // The parent now drops the child's ends. If it kept a write end, the output pipes would never
    // report that the child has hung up.
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    input_ = in[1];
    output_ = out[0];
    error_ = err[0];
    ::fcntl(output_, F_SETFL, O_NONBLOCK);
    ::fcntl(error_, F_SETFL, O_NONBLOCK);
}

ChildProcess::~ChildProcess()
{
    // Once a child is reaped its number may pass to another process, so only one still marked -2
    // is killed.
    if (pid_ > 0 && exitCode_ == -2) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int handle : {input_, output_, error_})
        if (handle >= 0)
            ::close(handle);
}

// write may take just part of the text, so the loop goes on from there. After closeInput the
// descriptor is -1 and any non-empty text returns false.
bool ChildProcess::writeInput(const std::string& text)
{
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = ::write(input_, text.data() + written, text.size() - written);
        if (result <= 0)
            return false;
        written += static_cast<std::size_t>(result);
    }
    return true;
}

void ChildProcess::closeInput()
{
    if (input_ >= 0)
        ::close(input_);
    input_ = -1;
}

void ChildProcess::signal(int number)
{
    if (pid_ > 0)
        ::kill(pid_, number);
}

// Text after the last newline waits for its rest: "ab\ncd" yields "ab" and keeps "cd".
void ChildProcess::splitLines(std::string& pending, std::vector<std::string>& lines)
{
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
}

void ChildProcess::pump(int timeoutMs)
{
    pollfd watched[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
    if (::poll(watched, 2, timeoutMs) <= 0)
        return;
    char chunk[8192];
    ssize_t got;
    // The pipes are non-blocking, so a read that finds nothing returns -1 and ends the loop
    // instead of hanging.
    while ((got = ::read(output_, chunk, sizeof chunk)) > 0)
        pendingOutput_.append(chunk, static_cast<std::size_t>(got));
    while ((got = ::read(error_, chunk, sizeof chunk)) > 0)
        pendingError_.append(chunk, static_cast<std::size_t>(got));
    splitLines(pendingOutput_, outputLines_);
    splitLines(pendingError_, errorLines_);
    // Both pipes at their end: nothing more will come, do not spin.
    if ((watched[0].revents & POLLHUP) && (watched[1].revents & POLLHUP) && timeoutMs > 0)
        std::this_thread::sleep_for(kHungUpPause);
}

std::vector<std::string> ChildProcess::outputLines()
{
    pump(0);
    return outputLines_;
}

std::vector<std::string> ChildProcess::errorLines()
{
    pump(0);
    return errorLines_;
}

// Lines already read are searched before any waiting. To wait for a repeat of a line, pass the
// index returned last time plus one.
int ChildProcess::waitForOutput(const std::string& line, std::size_t from, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        for (std::size_t i = from; i < outputLines_.size(); ++i)
            if (outputLines_[i] == line)
                return static_cast<int>(i);
        const int left = remainingMs(deadline);
        if (left == 0)
            return -1;
        pump(std::min(left, 100));
    }
}

// Pumping between checks lets a child stuck on a full pipe finish. The exit code is kept because a
// child can be reaped only once.
int ChildProcess::waitForExit(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (exitCode_ == -2) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (remainingMs(deadline) == 0)
            return -1;
        pump(50);
    }
    // Collects what the child wrote between the last pump and its end.
    pump(0);
    return exitCode_;
}

std::string builtProgram(const std::string& relativePath)
{
    const char* binary = std::getenv("FBZ_BINARY_DIR");
    return std::string(binary ? binary : ".") + "/" + relativePath;
}

} // namespace fbz::test
