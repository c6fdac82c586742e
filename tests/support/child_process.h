#pragma once

#include "tests/support/free_port.h"
#include "tests/support/recording_log.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace fbz::test
{

// A program run with pipes on its standard input, output and error, read line by line.
class ChildProcess
{
  public:
    // With `outputFile`, standard output and error go to that file instead of pipes.
    ChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& outputFile = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool writeInput(const std::string& text);
    void closeInput();
    void signal(int number);

    // Lines of standard output read so far (the pipes are read while waiting).
    std::vector<std::string> outputLines();
    std::vector<std::string> errorLines();
    // Waits until standard output has a line equal to `line` at index `from` or later; returns
    // its index or -1.
    int waitForOutput(const std::string& line, std::size_t from = 0, int timeoutMs = kWaitMs);
    // Waits for the program to end; its exit code, or -1 on time-out or a signal.
    int waitForExit(int timeoutMs = kWaitMs);

  private:
    void pump(int timeoutMs);
    static void splitLines(std::string& pending, std::vector<std::string>& lines);

    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int error_ = -1;
    std::string pendingOutput_;
    std::string pendingError_;
    std::vector<std::string> outputLines_;
    std::vector<std::string> errorLines_;
    int exitCode_ = -2;
};

// The path of a program this build made, from the build directory ctest passes on.
std::string builtProgram(const std::string& relativePath);

} // namespace fbz::test
