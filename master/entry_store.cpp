/*
 * Works on a map ordered by address and then port, so the entries of one address form a contiguous
 * range that can be counted, trimmed or erased without a second index. Adding enforces the caps,
 * while removal and expiry return the dropped keys so the caller can pass them on. The list text
 * is rendered from the same map and comes out in key order.
 */
#include "master/entry_store.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace fbz
{

namespace
{

// With these two as bounds a range takes in every port of an address, both ends included.
constexpr std::uint16_t kLowestPort = 0;
constexpr std::uint16_t kHighestPort = std::numeric_limits<std::uint16_t>::max();
constexpr char kListMarkerLine[] = "-list-\n";
// The longest line: a 21-byte endpoint, two 3-digit counts, a version, a name and separators.
constexpr std::size_t kLongestLine = 21 + 2 * 4 + kEntryVersionSize + kEntryNameSize + 2;

// The entries of one address: the map's order keeps them together.
template <typename Map> auto rangeOf(Map& entries, std::uint32_t address)
{
    return std::make_pair(entries.lower_bound({address, kLowestPort}),
                          entries.upper_bound({address, kHighestPort}));
}

} // namespace

std::size_t entriesOfAddress(const EntryStore& store, std::uint32_t address)
{
    const auto [first, last] = rangeOf(store.entries, address);
    return static_cast<std::size_t>(std::distance(first, last));
}

// The order of the checks matters. A known key is refreshed even when the list is full, and an
// address at its cap swaps one entry for another, so the total does not grow. Only an address
// below its cap meets the total limit. limits.perAddress must be at least 1, since with 0 an
// address without entries would reach the search for the oldest with an empty range.
AddResult addEntry(EntryStore& store, const MasterEntry& entry, const StoreLimits& limits)
{
    auto found = store.entries.find(entry.key);
    if (found != store.entries.end()) {
        found->second = entry;
        return {AddOutcome::Refreshed, {}};
    }
    const auto [first, last] = rangeOf(store.entries, entry.key.address);
    if (static_cast<std::size_t>(std::distance(first, last)) >= limits.perAddress) {
        const auto oldest = std::min_element(first, last, [](const auto& a, const auto& b) {
            return a.second.lastAddMs < b.second.lastAddMs;
        });
        // The key is copied first because erasing invalidates `oldest`. Among equal times
        // min_element picks the first, which is the lowest port.
        const EntryKey replaced = oldest->first;
        store.entries.erase(oldest);
        store.entries.emplace(entry.key, entry);
        return {AddOutcome::ReplacedOldest, replaced};
    }
    if (store.entries.size() >= limits.total)
        return {AddOutcome::RefusedFull, {}};
    store.entries.emplace(entry.key, entry);
    return {AddOutcome::Added, {}};
}

std::vector<EntryKey> removeAddress(EntryStore& store, std::uint32_t address)
{
    std::vector<EntryKey> removed;
    const auto [first, last] = rangeOf(store.entries, address);
    for (auto it = first; it != last; ++it)
        removed.push_back(it->first);
    store.entries.erase(first, last);
    return removed;
}

std::vector<EntryKey> expireEntries(EntryStore& store, std::int64_t nowMs, std::int64_t ageMs)
{
    std::vector<EntryKey> removed;
    for (auto it = store.entries.begin(); it != store.entries.end();) {
        // The limit is inclusive, matching nextExpiryMs: an entry added at 1000 with an age of
        // 2100000 goes at 2101000. A last add later than nowMs gives a negative difference, so the
        // entry stays.
        if (nowMs - it->second.lastAddMs >= ageMs) {
            removed.push_back(it->first);
            it = store.entries.erase(it);
        } else {
            ++it;
        }
    }
    return removed;
}

std::int64_t nextExpiryMs(const EntryStore& store, std::int64_t ageMs)
{
    std::int64_t next = std::numeric_limits<std::int64_t>::max();
    for (const auto& [key, entry] : store.entries)
        next = std::min(next, entry.lastAddMs + ageMs);
    return next;
}

std::string addressText(std::uint32_t address)
{
    char text[16];
    // The highest byte comes first: 0x7F000001 becomes 127.0.0.1. The longest result has 15
    // characters, which with the terminator fills the buffer.
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFF, (address >> 16) & 0xFF,
                  (address >> 8) & 0xFF, address & 0xFF);
    return text;
}

std::string endpointText(const EntryKey& key)
{
    char text[32];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u:%u", (key.address >> 24) & 0xFF,
                  (key.address >> 16) & 0xFF, (key.address >> 8) & 0xFF, key.address & 0xFF,
                  static_cast<unsigned>(key.port));
    return text;
}

std::string renderList(const EntryStore& store)
{
    std::string body = kListMarkerLine;
    body.reserve(body.size() + store.entries.size() * kLongestLine);
    char line[kLongestLine + 1];
    for (const auto& [key, entry] : store.entries) {
        const std::string endpoint = endpointText(key);
        const int length =
            std::snprintf(line, sizeof line, "%s %u %u %s %s\n", endpoint.c_str(),
                          static_cast<unsigned>(entry.players),
                          static_cast<unsigned>(entry.maxPlayers), entry.version, entry.name);
        // snprintf returns the length it wanted to write, or a negative value on failure. The
        // clamp turns a failure into no text and keeps the append within what the buffer holds.
        body.append(line, std::min(static_cast<std::size_t>(std::max(length, 0)), kLongestLine));
    }
    return body;
}

} // namespace fbz
