/*
 * Keeps the listed servers in memory and turns each change into a log line, a record for the
 * database and a reset of the rendered list, all under lock_. add() and removeAddress() collect
 * the handles of their writes under the lock and wait for them after releasing it, so a slow disk
 * does not hold up other requests. Both expire() and listBody() drop aged entries, and
 * nextExpiryMs_ spares them the scan until one can be due.
 */
#include "master/master_service.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace fbz
{

namespace
{

// Stands for no expiry due: each real time is below it, so expireLocked() returns at once while
// nothing has been added.
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

std::string describe(const MasterEntry& entry)
{
    return endpointText(entry.key) + " players=" + std::to_string(entry.players) +
           " maxplayers=" + std::to_string(entry.maxPlayers) + " version=" + entry.version +
           " name=\"" + entry.name + "\"";
}

EntryChange removal(const EntryKey& key)
{
    EntryChange change{EntryChange::Kind::Remove, MasterEntry{}};
    change.entry.key = key;
    return change;
}

} // namespace

MasterService::MasterService(const StoreLimits& limits, LineLog log, ChangeLog changes)
    : limits_(limits), log_(std::move(log)), changes_(std::move(changes)),
      refusals_(log_, "refusals"), nextExpiryMs_(kNever)
{
}

// Gives an empty handle when no recorder is set; await() returns before looking at the handles if
// there is nothing to wait with.
PendingWrite MasterService::record(const EntryChange& change)
{
    return changes_.record ? changes_.record(change) : nullptr;
}

bool MasterService::await(const std::vector<PendingWrite>& writes)
{
    if (!changes_.awaitWrite)
        return true;
    bool kept = true;
    const PendingWrite* previous = nullptr;
    // Only neighbours are compared, so a write that comes up again after a different one is waited
    // for twice, which costs time but not correctness.
    for (const PendingWrite& write : writes) {
        // The changes of one request nearly always share one write.
        if (previous == nullptr || *previous != write)
            kept = changes_.awaitWrite(write) && kept;
        previous = &write;
    }
    return kept;
}

void MasterService::restore(std::vector<MasterEntry> stored, std::int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(lock_);
    // Newest first, because the caps are filled in this order: with room for two, entries added at
    // 300, 200 and 100 leave the one from 100 out.
    std::sort(stored.begin(), stored.end(),
              [](const auto& a, const auto& b) { return a.lastAddMs > b.lastAddMs; });
    for (const MasterEntry& entry : stored) {
        // An entry exactly ageMs old already counts as aged. Those left out for age or for lack of
        // room are both recorded as removals, and nobody waits for these writes.
        const bool aged = nowMs - entry.lastAddMs >= limits_.ageMs;
        const bool fits = store_.entries.size() < limits_.total &&
                          entriesOfAddress(store_, entry.key.address) < limits_.perAddress;
        if (!aged && fits)
            store_.entries.emplace(entry.key, entry);
        else
            record(removal(entry.key));
    }
    nextExpiryMs_ = nextExpiryMs(store_, limits_.ageMs);
    listCache_.reset();
}

MasterService::AddAnswer MasterService::add(std::uint32_t address, const AddRequest& request,
                                            std::int64_t nowMs)
{
    MasterEntry entry{};
    entry.key = {address, request.port};
    entry.players = request.players;
    entry.maxPlayers = request.maxPlayers;
    std::memcpy(entry.name, request.name, sizeof entry.name);
    std::memcpy(entry.version, request.version, sizeof entry.version);
    // describe() reads both arrays as C strings, so each must end inside its own array whatever
    // the request held.
    entry.name[sizeof entry.name - 1] = '\0';
    entry.version[sizeof entry.version - 1] = '\0';
    entry.lastAddMs = nowMs;

    std::vector<PendingWrite> writes;
    AddResult result{};
    {
        std::lock_guard<std::mutex> lock(lock_);
        result = addEntry(store_, entry, limits_);
        // Nothing was recorded for a refused entry, so there is no write that could fail and kept
        // is true.
        if (result.outcome == AddOutcome::RefusedFull) {
            refusals_.refused(addressText(address),
                              "refused " + endpointText(entry.key) + ": the list is full", nowMs);
            return {result.outcome, true};
        }
        if (result.outcome == AddOutcome::ReplacedOldest) {
            log_("drop " + endpointText(result.replaced) +
                 ": replaced by a newer entry of its address");
            // The removal is recorded before the new entry, in the order in which the store
            // changed.
            writes.push_back(record(removal(result.replaced)));
        }
        log_("add " + describe(entry));
        writes.push_back(record({EntryChange::Kind::Store, entry}));
        // The time may only move earlier here. If this add renews the entry that was due first,
        // the old time stays, which costs one scan that finds nothing but cannot miss an expiry.
        nextExpiryMs_ = std::min(nextExpiryMs_, entry.lastAddMs + limits_.ageMs);
        listCache_.reset();
    }
    return {result.outcome, await(writes)};
}

MasterService::RemoveAnswer MasterService::removeAddress(std::uint32_t address)
{
    std::vector<PendingWrite> writes;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The fbz:: is needed: inside the class the plain name finds this method and not the
        // store's function.
        for (const EntryKey& key : fbz::removeAddress(store_, address))
            writes.push_back(dropLocked(key, "delete "));
        if (!writes.empty())
            listCache_.reset();
    }
    return {writes.size(), await(writes)};
}

void MasterService::expire(std::int64_t nowMs)
{
    // The refusal lines have their own lock, so they are swept before lock_ is taken.
    refusals_.sweep(nowMs);
    std::lock_guard<std::mutex> lock(lock_);
    expireLocked(nowMs);
}

void MasterService::expireLocked(std::int64_t nowMs)
{
    if (nowMs < nextExpiryMs_)
        return;
    // The keys come back already out of the store; dropLocked() only logs and records them.
    const std::vector<EntryKey> removed = expireEntries(store_, nowMs, limits_.ageMs);
    for (const EntryKey& key : removed)
        dropLocked(key, "expire ");
    nextExpiryMs_ = nextExpiryMs(store_, limits_.ageMs);
    if (!removed.empty())
        listCache_.reset();
}

PendingWrite MasterService::dropLocked(const EntryKey& key, const char* why)
{
    log_(why + endpointText(key));
    return record(removal(key));
}

std::shared_ptr<const std::string> MasterService::listBody(std::int64_t nowMs)
{
    std::lock_guard<std::mutex> lock(lock_);
    // This must come before the cache is looked at, since an expiry resets it; otherwise an aged
    // entry could still be sent.
    expireLocked(nowMs);
    if (!listCache_)
        listCache_ = std::make_shared<const std::string>(renderList(store_));
    return listCache_;
}

std::size_t MasterService::size() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return store_.entries.size();
}

} // namespace fbz
