/*
 * Writes whole lines to the standard streams under one process-wide lock, and reads the wall
 * clock.
 */
#include "master/console_lines.h"

#include <chrono>
#include <cstdio>
#include <mutex>

namespace fbz
{

namespace
{

std::mutex& consoleLock()
{
    static std::mutex lock;
    return lock;
}

void writeLine(std::FILE* stream, const std::string& line)
{
    // Held across all three calls, so text and newline stay together even when both streams share
    // a terminal.
    std::lock_guard<std::mutex> lock(consoleLock());
    std::fwrite(line.data(), 1, line.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

void writeOutputLine(const std::string& line)
{
    writeLine(stdout, line);
}

void writeErrorLine(const std::string& line)
{
    writeLine(stderr, line);
}

std::int64_t wallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace fbz
