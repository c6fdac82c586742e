/*
 * Forks a child to run a server, sums its threads' CPU time from /proc, and stops it by closing
 * the pipe's write end, which the child reads as end of file.
 */
#include "bench/server/bench_process.h"

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace fbz::bench
{

namespace
{
constexpr double kNanosecondsPerSecond = 1e9;
} // namespace

BenchProcess::BenchProcess(const std::function<void(int stopFd)>& serve)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return;
    // Output still buffered here would be copied into the child and written twice.
    std::fflush(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(ends[1]);
        serve(ends[0]);
        // _exit skips the stdio flush, so buffered output would be lost.
        std::fflush(nullptr);
        ::_exit(0);
    }
    ::close(ends[0]);
    stopPipe_ = ends[1];
}

BenchProcess::~BenchProcess()
{
    if (pid_ <= 0)
        return;
    ::close(stopPipe_);
    ::waitpid(pid_, nullptr, 0);
}

double BenchProcess::cpuSeconds() const
{
    return cpuSecondsOf(pid_);
}

double cpuSecondsOf(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = ::opendir(tasks.c_str());
    if (!directory)
        return 0.0;
    double nanoseconds = 0;
    while (const dirent* entry = ::readdir(directory)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
        double running = 0;
        // The first field is nanoseconds on the CPU; if the thread has ended, this adds 0.
        schedstat >> running;
        nanoseconds += running;
    }
    ::closedir(directory);
    return nanoseconds / kNanosecondsPerSecond;
}

void waitForStop(int stopFd)
{
    char byte;
    // Bytes are discarded; end of file or an error ends the loop.
    while (::read(stopFd, &byte, 1) > 0) {
    }
}

} // namespace fbz::bench
