/*
 * Keeps logged lines in order under one mutex and lets test threads wait for them. write() appends
 * a line and wakes the waiters, which search the whole list again, so lines written before the
 * wait began count as well. waitUntil() is separate: it polls any condition without using the
 * log's lock.
 */
#include "tests/support/recording_log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace fbz::test
{

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout,
               std::chrono::milliseconds pollInterval)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The condition is tested before the clock, so it is looked at even with a zero timeout and
    // once more after the last sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(pollInterval);
    }
    return true;
}

void RecordingLog::write(LogStream stream, std::string_view line)
{
    {
        // Held only for the append, so neither the echo to stderr nor a woken waiter has to
        // contend with it.
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(stream, std::string(line));
    }
    if (std::getenv("FBZ_TEST_ECHO_LOG"))
        std::fprintf(stderr, "[%s] %.*s\n", stream == LogStream::Output ? "out" : "err",
                     static_cast<int>(line.size()), line.data());
    changed_.notify_all();
}

// The caller must hold mutex_; it is not recursive, so locking here would deadlock waitFor() and
// count(). Only whole lines match.
int RecordingLog::countLocked(LogStream stream, const std::string& line) const
{
    int found = 0;
    for (const auto& entry : lines_)
        if (entry.first == stream && entry.second == line)
            ++found;
    return found;
}

bool RecordingLog::waitFor(LogStream stream, const std::string& line, int times, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The lock is released while sleeping and held whenever the predicate runs. On time-out the
    // predicate's last value is returned.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return countLocked(stream, line) >= times; });
}

bool RecordingLog::waitForPart(LogStream stream, const std::string& part, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& entry : lines_)
            if (entry.first == stream && entry.second.find(part) != std::string::npos)
                return true;
        return false;
    });
}

int RecordingLog::count(LogStream stream, const std::string& line)
{
    std::lock_guard<std::mutex> lock(mutex_);
    return countLocked(stream, line);
}

std::vector<std::string> RecordingLog::lines(LogStream stream)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : lines_)
        if (entry.first == stream)
            result.push_back(entry.second);
    return result;
}

std::vector<std::string> RecordingLog::lines()
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> result;
    for (const auto& entry : lines_)
        result.push_back((entry.first == LogStream::Output ? "out: " : "err: ") + entry.second);
    return result;
}

bool RecordingLog::contains(const std::string& taggedLine)
{
    // lines() takes the lock itself and returns a copy, so the search runs without it.
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), taggedLine) != all.end();
}

} // namespace fbz::test
