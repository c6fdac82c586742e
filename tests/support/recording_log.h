#pragma once

#include "platform/log/log_sink.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace fbz::test
{

// Generous waits: tests run on a loaded two-core machine under sanitizers.
constexpr int kWaitMs = 20000;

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

  private:
    int countLocked(LogStream stream, const std::string& line) const;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<LogStream, std::string>> lines_;
};

} // namespace fbz::test
