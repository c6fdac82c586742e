#pragma once

#include "platform/log/log_sink.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fbz
{

// Lines about connections (accepts, the departures and refusals of connections that have not
// logged in, their protocol errors) are limited per address, so that connection churn cannot
// fill the log: each address has a window of a second in which its first lines are written as
// they come and the rest only counted; when the window ends, one summary line per stream gives
// the count. Lines about logged-in players are never limited.

// A few connections' worth of lines (about six each: accept, id, count, close, departure,
// count) an address may write in a window before the rest is counted.
constexpr int kConnectionLinesPerWindow = 30;
constexpr std::chrono::seconds kConnectionLogWindow{1};

using LogTime = std::chrono::steady_clock::time_point;

struct ConnectionLogWindow {
    LogTime start{};
    int written = 0;
    long heldOutput = 0; // lines left out, per stream
    long heldError = 0;
};

// The open windows by address (IPv4, host byte order); a window is dropped when it ends, so
// the table holds only the addresses heard from within the last second.
using ConnectionLogWindows = std::unordered_map<std::uint32_t, ConnectionLogWindow>;

struct LoggedLine {
    LogStream stream = LogStream::Output;
    std::string text;
};

// Whether a line about a connection from `address` on `stream` is written now; a line left
// out is counted. The summaries of the address's window, if it ended, go to `summaries`
// first.
bool connectionLineDue(ConnectionLogWindows& windows, std::uint32_t address, LogStream stream,
                       LogTime now, std::vector<LoggedLine>& summaries);

// Ends every window that is over by `now`, putting the summaries of those that left lines out
// into `summaries`.
void endConnectionLogWindows(ConnectionLogWindows& windows, LogTime now,
                             std::vector<LoggedLine>& summaries);

// Milliseconds until the first window that left lines out ends (rounded up, 0 when one is
// over); -1 when no window holds a summary.
int msUntilConnectionLogSummary(const ConnectionLogWindows& windows, LogTime now);

} // namespace fbz
