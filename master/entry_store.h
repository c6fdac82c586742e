#pragma once

// The list itself: entries keyed by source address and game port, with the caps per address
// and in total, ageing, and the text of the list reply. Plain data and free functions; the
// caller holds whatever lock it needs and passes the time in.

#include "master/master_entry.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fbz
{

struct StoreLimits {
    std::size_t perAddress = 16;
    std::size_t total = 10000;
    // Servers add themselves again every 30 minutes; five more leave room for a late one.
    std::int64_t ageMs = 35 * 60 * 1000;
};

struct EntryStore {
    std::map<EntryKey, MasterEntry> entries;
};

enum class AddOutcome {
    Added,
    Refreshed,
    // The address was at its cap: its oldest entry made room.
    ReplacedOldest,
    // The list is full and the address has nothing to give up.
    RefusedFull,
};

struct AddResult {
    AddOutcome outcome;
    EntryKey replaced; // the dropped entry, for ReplacedOldest
};

AddResult addEntry(EntryStore& store, const MasterEntry& entry, const StoreLimits& limits);

// Removes every entry of an address; the keys removed.
std::vector<EntryKey> removeAddress(EntryStore& store, std::uint32_t address);

// Removes every entry whose last add is ageMs or longer ago; the keys removed.
std::vector<EntryKey> expireEntries(EntryStore& store, std::int64_t nowMs, std::int64_t ageMs);

// The time at which the next entry expires, or INT64_MAX for an empty store.
std::int64_t nextExpiryMs(const EntryStore& store, std::int64_t ageMs);

std::size_t entriesOfAddress(const EntryStore& store, std::uint32_t address);

// "a.b.c.d:port".
std::string endpointText(const EntryKey& key);
// "a.b.c.d".
std::string addressText(std::uint32_t address);

// The body of the list reply: "-list-", a line feed, then one line per entry,
// "address:port players maxplayers version name", each ended by a line feed.
std::string renderList(const EntryStore& store);

} // namespace fbz
