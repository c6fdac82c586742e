#pragma once

#include "platform/log/log_sink.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace fbz::test
{

// Generous waits: tests run on a loaded two-core machine under sanitizers.
constexpr int kWaitMs = 20000;
// How often a test looks again at a condition it polls: short beside every wait, long enough
// that the polling itself does not take the cores the suites share.
constexpr std::chrono::milliseconds kPollInterval{5};

// Looks at `condition` every `pollInterval` until it holds (true) or `timeout` has passed.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(kWaitMs),
               std::chrono::milliseconds pollInterval = kPollInterval);

// Records every line a server logs; tests wait for lines to appear.
class RecordingLog : public LogSink
{
  public:
    void write(LogStream stream, std::string_view line) override;

    // Waits until `line` has been written to `stream` at least `times` times.
    bool waitFor(LogStream stream, const std::string& line, int times = 1, int timeoutMs = kWaitMs);
    // Waits until a line of `stream` contains `part`.
    bool waitForPart(LogStream stream, const std::string& part, int timeoutMs = kWaitMs);
    int count(LogStream stream, const std::string& line);
    std::vector<std::string> lines(LogStream stream);
    // Every line in the order written, tagged "out: " or "err: " by its stream.
    std::vector<std::string> lines();
    // Whether a line, tagged as lines() tags it, was written.
    bool contains(const std::string& taggedLine);

  private:
    int countLocked(LogStream stream, const std::string& line) const;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<LogStream, std::string>> lines_;
};

// Drops every line: for servers and clients whose log a test does not read.
class QuietLog : public LogSink
{
  public:
    void write(LogStream, std::string_view) override {}
};

} // namespace fbz::test
