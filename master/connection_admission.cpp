/*
 * Counts open connections per address and in total, and judges newcomers against both counts.
 * check only reads them; opened and closed change them together under one lock. Each opened
 * therefore needs one matching closed.
 */
#include "master/connection_admission.h"

#include <algorithm>

namespace fbz
{

namespace
{

constexpr std::size_t kReservedShare = 10;

} // namespace

std::size_t reservedConnections(std::size_t total)
{
    return std::max<std::size_t>(1, total / kReservedShare);
}

ConnectionAdmission::ConnectionAdmission(const AdmissionLimits& limits) : limits_(limits) {}

Admission ConnectionAdmission::check(std::uint32_t address) const
{
    std::lock_guard<std::mutex> lock(lock_);
    const auto found = held_.find(address);
    const std::size_t held = found != held_.end() ? found->second : 0;
    if (open_ >= limits_.total)
        return Admission::TableFull;
    if (held >= limits_.perAddress)
        return Admission::AddressFull;
    // The min keeps the unsigned subtraction from wrapping. With total 100 and reserved 10, an
    // address already holding a connection is refused from 90 open on.
    const std::size_t unreserved = limits_.total - std::min(limits_.reserved, limits_.total);
    if (held > 0 && open_ >= unreserved)
        return Admission::OnlyReservedLeft;
    return Admission::Accepted;
}

void ConnectionAdmission::opened(std::uint32_t address)
{
    std::lock_guard<std::mutex> lock(lock_);
    ++held_[address];
    ++open_;
}

void ConnectionAdmission::closed(std::uint32_t address)
{
    std::lock_guard<std::mutex> lock(lock_);
    const auto found = held_.find(address);
    if (found == held_.end())
        return;
    // Erasing at zero keeps the map to addresses that hold connections now.
    if (--found->second == 0)
        held_.erase(found);
    --open_;
}

std::size_t ConnectionAdmission::open() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return open_;
}

} // namespace fbz
