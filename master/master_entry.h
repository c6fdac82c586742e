#pragma once

// One game server on the list, and what identifies it: the address its add request came
// from and the game port it named.

#include <cstddef>
#include <cstdint>
#include <tuple>

namespace fbz
{

// Text widths of an entry, terminators included. The game shows at most 63 bytes of a name.
constexpr std::size_t kEntryNameSize = 64;
constexpr std::size_t kEntryVersionSize = 32;

struct EntryKey {
    std::uint32_t address; // IPv4, host byte order
    std::uint16_t port;    // the game port, 1 to 65535
};

inline bool operator<(const EntryKey& a, const EntryKey& b)
{
    return std::tie(a.address, a.port) < std::tie(b.address, b.port);
}
inline bool operator==(const EntryKey& a, const EntryKey& b)
{
    return a.address == b.address && a.port == b.port;
}

struct MasterEntry {
    EntryKey key;
    std::uint8_t players;
    std::uint8_t maxPlayers;
    char name[kEntryNameSize];       // cleaned: no control bytes, terminated
    char version[kEntryVersionSize]; // digits with at most one point, terminated
    std::int64_t lastAddMs;          // wall clock of the last add, ms since the epoch
};

} // namespace fbz
