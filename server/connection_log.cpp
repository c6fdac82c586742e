/*
 * Decides line by line whether a log line about a connection is written or merely counted, with
 * all state in a map that the caller owns and passes in. An expired window is turned into summary
 * lines when its address logs again or when the caller sweeps the map, whichever comes first. The
 * computed delay lets a caller time that sweep, so an address that falls silent still gets its
 * summary. Nothing here takes a lock or writes to a log.
 */
#include "server/connection_log.h"

#include "platform/socket/socket.h"

#include <algorithm>

namespace fbz
{

namespace
{

// The end is inclusive: a window started at 10.0 s is over at exactly 11.0 s.
bool over(const ConnectionLogWindow& window, LogTime now)
{
    return now - window.start >= kConnectionLogWindow;
}

void summarise(std::uint32_t address, const ConnectionLogWindow& window,
               std::vector<LoggedLine>& summaries)
{
    const auto line = [&](long count) {
        return "Left out " + std::to_string(count) + " lines about connections from " +
               dottedAddress(address) + " in the last second.";
    };
    if (window.heldOutput > 0)
        summaries.push_back({LogStream::Output, line(window.heldOutput)});
    if (window.heldError > 0)
        summaries.push_back({LogStream::Error, line(window.heldError)});
}

} // namespace

bool connectionLineDue(ConnectionLogWindows& windows, std::uint32_t address, LogStream stream,
                       LogTime now, std::vector<LoggedLine>& summaries)
{
    auto found = windows.find(address);
    if (found != windows.end() && over(found->second, now)) {
        summarise(address, found->second, summaries);
        // Erasing destroys the counts, so the summary has to come first; resetting the iterator
        // makes the code below open a fresh window.
        windows.erase(found);
        found = windows.end();
    }
    if (found == windows.end())
        found = windows.emplace(address, ConnectionLogWindow{now, 0, 0, 0}).first;
    ConnectionLogWindow& window = found->second;
    if (window.written < kConnectionLinesPerWindow) {
        ++window.written;
        return true;
    }
    ++(stream == LogStream::Output ? window.heldOutput : window.heldError);
    return false;
}

void endConnectionLogWindows(ConnectionLogWindows& windows, LogTime now,
                             std::vector<LoggedLine>& summaries)
{
    for (auto entry = windows.begin(); entry != windows.end();) {
        if (over(entry->second, now)) {
            summarise(entry->first, entry->second, summaries);
            entry = windows.erase(entry);
        } else {
            ++entry;
        }
    }
}

int msUntilConnectionLogSummary(const ConnectionLogWindows& windows, LogTime now)
{
    bool anyHeld = false;
    LogTime earliest = LogTime::max();
    for (const auto& entry : windows) {
        const ConnectionLogWindow& window = entry.second;
        if (window.heldOutput == 0 && window.heldError == 0)
            continue;
        anyHeld = true;
        earliest = std::min(earliest, window.start + kConnectionLogWindow);
    }
    if (!anyHeld)
        return -1;
    if (earliest <= now)
        return 0;
    // Rounded up because a wait cut short by a fraction would end before the window does: 0.3 ms
    // left gives 1, not 0.
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(earliest - now).count());
}

} // namespace fbz
