#pragma once

// Which new connections fbzmaster takes. One address may hold at most `perAddress`, and all
// together at most `total`; the last `reserved` of the total are kept for addresses that hold
// none. So a few addresses that fill the table with idle connections cannot lock the others
// out: a game server or player makes one request at a time and always finds a place, while
// the connections already open are left alone (cutting the busiest address instead would end
// requests half-way, and its owner would simply connect again).
//
// Safe from any thread: the HTTP threads ask and count under lock_. A check and its count are
// two calls, so the pool's threads may overshoot a cap by one connection each at most.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace fbz
{

struct AdmissionLimits {
    std::size_t total;
    std::size_t perAddress;
    std::size_t reserved;
};

// A tenth of the total, at least one: room for many newcomers beside a full table.
std::size_t reservedConnections(std::size_t total);

enum class Admission {
    Accepted,
    // The address holds perAddress connections already.
    AddressFull,
    // Only the reserved connections are free, and the address holds one already.
    OnlyReservedLeft,
    TableFull,
};

class ConnectionAdmission
{
  public:
    explicit ConnectionAdmission(const AdmissionLimits& limits);

    // Whether a new connection of `address` may be taken (it is not counted yet).
    Admission check(std::uint32_t address) const;
    void opened(std::uint32_t address);
    void closed(std::uint32_t address);

    std::size_t open() const;

  private:
    const AdmissionLimits limits_;
    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, std::size_t> held_;
    std::size_t open_ = 0;
};

} // namespace fbz
