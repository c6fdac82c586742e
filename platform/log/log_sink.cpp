/*
 * Writes log lines to the standard streams through one shared object, under one lock for both.
 */
#include "platform/log/log_sink.h"

#include <cstdio>
#include <mutex>

namespace fbz
{

namespace
{

class ConsoleLog : public LogSink
{
  public:
    void write(LogStream stream, std::string_view line) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::FILE* file = stream == LogStream::Output ? stdout : stderr;
        std::fwrite(line.data(), 1, line.size(), file);
        std::fputc('\n', file);
        std::fflush(file);
    }

  private:
    std::mutex mutex_;
};

} // namespace

LogSink& consoleLog()
{
    // Built once, on the first call, even when several threads make it together.
    static ConsoleLog log;
    return log;
}

} // namespace fbz
