#pragma once

#include <string_view>

namespace fbz
{

// The two log streams of the server and the client connection: notices go to standard
// output, errors to the error stream (error.log in the game, the console in fbzds).
enum class LogStream { Output, Error };

class LogSink
{
  public:
    virtual ~LogSink() = default;
    // Writes one entry; the sink adds the line end.
    virtual void write(LogStream stream, std::string_view line) = 0;
};

// Standard output and standard error, each line written whole and flushed, safe to use from
// several threads.
LogSink& consoleLog();

} // namespace fbz
