#pragma once
// A server under measurement runs in a child process, so the CPU time read from /proc is its
// own and not the load generator's.
#include <sys/types.h>

#include <functional>

namespace fbz::bench
{

// Forks a child that runs `serve` with the read end of a pipe and then exits; `serve` returns
// once that pipe ends (waitForStop). The destructor closes the pipe and reaps the child.
class BenchProcess
{
  public:
    explicit BenchProcess(const std::function<void(int stopFd)>& serve);
    ~BenchProcess();
    BenchProcess(const BenchProcess&) = delete;
    BenchProcess& operator=(const BenchProcess&) = delete;

    // CPU seconds all the child's threads have run, from /proc in nanoseconds (the tick counts
    // of /proc/<pid>/stat are too coarse for a load that lasts a fraction of a second).
    double cpuSeconds() const;

  private:
    pid_t pid_ = -1;
    int stopPipe_ = -1;
};

// CPU seconds all the threads of process `pid` have run so far (0 when it is gone).
double cpuSecondsOf(pid_t pid);

// In the child: returns when the parent closes the pipe.
void waitForStop(int stopFd);

} // namespace fbz::bench
