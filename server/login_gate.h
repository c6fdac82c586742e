#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fbz
{

// Connections that have not logged in yet hold a client id and a descriptor while nobody
// plays on them. The game sends its Version the moment it connects, so the bounds below never
// touch a real player; they keep idle or flooding connections from taking every id and every
// descriptor and locking the players out.

// From accept to a complete Version. A player's login takes a round trip, so ten seconds leave
// room for the slowest link while an idle connection lets its id go soon.
constexpr std::chrono::seconds kLoginDeadline{10};
// Connections waiting for their login from one address: a household behind one address, or a
// host's own client beside a friend's, never has more than a few logging in at once.
constexpr int kMaxWaitingPerAddress = 8;
// Connections waiting for their login from all addresses: far below the 255 ids, so the ids
// and descriptors of logged-in players stay free whatever the waiting ones do. When they are
// all taken, a newcomer is still let in: the busiest address gives way (admitConnection).
constexpr int kMaxWaitingTotal = 32;
using SteadyTime = std::chrono::steady_clock::time_point;

// A connection as the gate sees it.
struct GateEntry {
    std::uint32_t peerAddress = 0; // IPv4, host byte order
    SteadyTime acceptedAt{};
    bool loggedIn = false;
    // A login held back for its address's wrong passwords (server/password_gate.h): not
    // overdue, and due to be checked at heldUntil.
    bool held = false;
    SteadyTime heldUntil{};
};
using GateList = std::vector<GateEntry>;

enum class Admission {
    Admit,
    AddressAtCap, // refused: its address already holds its share
    MakeRoom,     // let in once the connection named by the decision has been closed
};

struct AdmissionDecision {
    Admission admission = Admission::Admit;
    // MakeRoom: the index in the list of the waiting connection that gives way.
    std::size_t givesWay = 0;
};

// Whether a new connection from `address` may wait for its login beside `connections`.
// Logged-in players never count. An address at its own cap is refused. When every place is
// taken, the oldest waiting connection of the address that holds the most of them (of those
// that hold equally many, the one with the oldest connection) gives way. Refusing the
// newcomer instead would let idle connections from a few addresses lock every player out;
// this way a player's connection, which sends its login at once, is the newest and the last
// to go, and an address that holds more places loses them first.
AdmissionDecision admitConnection(const GateList& connections, std::uint32_t address);

// True when the connection has not logged in, is not held back and its deadline has passed.
bool loginOverdue(const GateEntry& connection, SteadyTime now);

// Milliseconds until the earliest login deadline (or end of a held login's wait) among the
// connections, rounded up so a wait of that length ends past it (0 when one has passed); -1
// when none waits for its login.
int msUntilLoginDeadline(const GateList& connections, SteadyTime now);

} // namespace fbz
