/*
 * Decides which connections may wait for their login and how long they may do so. The functions
 * work purely on the list and times passed in and close nothing themselves; the caller acts on the
 * decision. Logged-in connections are skipped throughout.
 */
#include "server/login_gate.h"

#include <algorithm>
#include <unordered_map>

namespace fbz
{

// The address cap is tested before the total, so an address at its cap is refused and cannot push
// out another's connection.
AdmissionDecision admitConnection(const GateList& connections, std::uint32_t address)
{
    struct Waiting {
        int count = 0;
        std::size_t oldest = 0; // index of its earliest accepted connection
    };
    std::unordered_map<std::uint32_t, Waiting> byAddress;
    int waiting = 0;
    for (std::size_t i = 0; i < connections.size(); ++i) {
        const GateEntry& connection = connections[i];
        if (connection.loggedIn)
            continue;
        ++waiting;
        Waiting& from = byAddress[connection.peerAddress];
        // The strict comparison keeps the lower index when two times are equal, which is the same
        // rule as in earlier below.
        if (from.count == 0 || connection.acceptedAt < connections[from.oldest].acceptedAt)
            from.oldest = i;
        ++from.count;
    }
    const auto own = byAddress.find(address);
    if (own != byAddress.end() && own->second.count >= kMaxWaitingPerAddress)
        return {Admission::AddressAtCap, 0};
    if (waiting < kMaxWaitingTotal)
        return {Admission::Admit, 0};

    // Accept order breaks a tie of equal times.
    const auto earlier = [&](std::size_t a, std::size_t b) {
        return connections[a].acceptedAt < connections[b].acceptedAt ||
               (connections[a].acceptedAt == connections[b].acceptedAt && a < b);
    };
    // At least kMaxWaitingTotal connections wait here, so the map is not empty and busiest gets
    // set. If five addresses hold 7, 7, 7, 7 and 4 places, the one among the first four with the
    // oldest connection loses it.
    const Waiting* busiest = nullptr;
    for (const auto& entry : byAddress) {
        const Waiting& from = entry.second;
        if (busiest == nullptr || from.count > busiest->count ||
            (from.count == busiest->count && earlier(from.oldest, busiest->oldest)))
            busiest = &from;
    }
    return {Admission::MakeRoom, busiest->oldest};
}

// The limit is inclusive: a connection is overdue at exactly kLoginDeadline after its accept.
bool loginOverdue(const GateEntry& connection, SteadyTime now)
{
    return !connection.loggedIn && !connection.held &&
           now - connection.acceptedAt >= kLoginDeadline;
}

int msUntilLoginDeadline(const GateList& connections, SteadyTime now)
{
    bool anyWaiting = false;
    SteadyTime earliest = SteadyTime::max();
    for (const GateEntry& connection : connections) {
        if (connection.loggedIn)
            continue;
        anyWaiting = true;
        earliest = std::min(earliest, connection.held ? connection.heldUntil
                                                      : connection.acceptedAt + kLoginDeadline);
    }
    if (!anyWaiting)
        return -1;
    if (earliest <= now)
        return 0;
    // Rounding down would wake the caller too early: with 1.2 ms left it would wait 1 ms and find
    // nothing overdue, while 2 ms reaches the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(earliest - now);
    return static_cast<int>(left.count());
}

} // namespace fbz
