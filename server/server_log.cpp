/*
 * Decides which log lines about connections get written. Lines about a connection that hasn't
 * logged in pass a limit per address kept in connectionLog_, while a player's lines go straight to
 * the log.
 */
#include "server/game_server.h"

#include <chrono>

namespace fbz
{

void GameServer::connectionLine(std::uint32_t address, LogStream stream, std::string_view line)
{
    std::vector<LoggedLine> summaries;
    const bool due = connectionLineDue(connectionLog_, address, stream,
                                       std::chrono::steady_clock::now(), summaries);
    // Written even when the new line itself is left out, and ahead of it, so the log stays in
    // order.
    for (const LoggedLine& summary : summaries)
        log_.write(summary.stream, summary.text);
    if (due)
        log_.write(stream, line);
}

void GameServer::slotLine(const ClientSlot& slot, LogStream stream, std::string_view line)
{
    if (loggedIn(slot))
        log_.write(stream, line);
    else
        connectionLine(slot.peerAddress, stream, line);
}

void GameServer::writeConnectionLogSummaries()
{
    std::vector<LoggedLine> summaries;
    endConnectionLogWindows(connectionLog_, std::chrono::steady_clock::now(), summaries);
    for (const LoggedLine& summary : summaries)
        log_.write(summary.stream, summary.text);
}

} // namespace fbz
