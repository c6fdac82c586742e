#include "shell/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace fbz
{
namespace
{

constexpr const char* kErrorLogName = "error.log";
// The standard error the program was started with, kept once it points at the log.
int startingErrorStream = -1;

} // namespace

void openErrorLog()
{
    const int log = open(kErrorLogName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log < 0)
        return;
    std::fflush(stderr);
    startingErrorStream = dup(STDERR_FILENO);
    dup2(log, STDERR_FILENO);
    close(log);
}

void reportFatal(const char* line)
{
    std::fprintf(stderr, "%s\n", line);
    std::fflush(stderr);
    if (startingErrorStream >= 0) {
        const ssize_t written = write(startingErrorStream, line, std::strlen(line));
        const ssize_t ended = write(startingErrorStream, "\n", 1);
        (void)written;
        (void)ended;
    }
}

} // namespace fbz
