#include "server/login_gate.h"

#include <algorithm>

namespace fbz
{

Admission admitConnection(const GateList& connections, std::uint32_t address)
{
    int waiting = 0;
    int waitingFromAddress = 0;
    for (const GateEntry& connection : connections) {
        if (connection.loggedIn)
            continue;
        ++waiting;
        if (connection.peerAddress == address)
            ++waitingFromAddress;
    }
    if (waitingFromAddress >= kMaxWaitingPerAddress)
        return Admission::AddressAtCap;
    if (waiting >= kMaxWaitingTotal)
        return Admission::ServerAtCap;
    return Admission::Admit;
}

bool loginOverdue(const GateEntry& connection, SteadyTime now)
{
    return !connection.loggedIn && now - connection.acceptedAt >= kLoginDeadline;
}

int msUntilLoginDeadline(const GateList& connections, SteadyTime now)
{
    bool anyWaiting = false;
    SteadyTime earliest = SteadyTime::max();
    for (const GateEntry& connection : connections) {
        if (connection.loggedIn)
            continue;
        anyWaiting = true;
        earliest = std::min(earliest, connection.acceptedAt + kLoginDeadline);
    }
    if (!anyWaiting)
        return -1;
    if (earliest <= now)
        return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - now);
    return static_cast<int>(left.count());
}

bool refusalLogDue(RefusalLogTimes& times, std::uint32_t address, SteadyTime now)
{
    for (auto entry = times.begin(); entry != times.end();) {
        if (now - entry->second >= kRefusalLogInterval)
            entry = times.erase(entry);
        else
            ++entry;
    }
    if (times.count(address) != 0)
        return false;
    times.emplace(address, now);
    return true;
}

} // namespace fbz
