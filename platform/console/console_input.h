#pragma once

#include <string>

namespace fbz
{

// Reads operator lines from standard input and watches SIGINT and SIGTERM at the same time.
// Construct it on the main thread before any other thread starts: it blocks both signals
// for the process, so they arrive here instead of ending the process.
class ConsoleInput
{
  public:
    enum class Event {
        Line,       // a line (without its line end)
        EndOfInput, // standard input ended; later calls wait for a stop signal only
        StopSignal, // SIGINT or SIGTERM arrived
    };

    ConsoleInput();
    ~ConsoleInput();
    ConsoleInput(const ConsoleInput&) = delete;
    ConsoleInput& operator=(const ConsoleInput&) = delete;

    Event next(std::string& line);

  private:
    bool takeLine(std::string& line);

    int signalHandle_ = -1;
    bool inputEnded_ = false;
    std::string pending_;
};

} // namespace fbz
