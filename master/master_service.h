#pragma once

// What the master server does for each request, safe to call from the HTTP threads: the
// entry store under one lock, each change logged as one line and queued for the database.
// Times come from the caller (ms since the epoch), so the rules run without a clock.

#include "master/entry_change.h"
#include "master/entry_store.h"
#include "master/refusal_lines.h"
#include "master/request_decoding.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace fbz
{

class MasterService
{
  public:
    using LineLog = std::function<void(const std::string&)>;

    // What an add or a delete tells its request: the store's outcome, and whether its changes
    // reached the disk (they are waited for before the call returns).
    struct AddAnswer {
        AddOutcome outcome;
        bool kept;
    };
    struct RemoveAnswer {
        std::size_t removed;
        bool kept;
    };

    // `log` receives one line per add, delete, expiry and replacement, and the refusal lines;
    // `changes` every change to keep on disk (its parts may be empty).
    MasterService(const StoreLimits& limits, LineLog log, ChangeLog changes);

    // Entries read back at start-up: the newest are kept within the caps; those that have
    // aged out meanwhile are dropped from the disk too.
    void restore(std::vector<MasterEntry> stored, std::int64_t nowMs);

    AddAnswer add(std::uint32_t address, const AddRequest& request, std::int64_t nowMs);
    RemoveAnswer removeAddress(std::uint32_t address);
    void expire(std::int64_t nowMs);

    // The list reply body of the live entries; shared, so the HTTP layer sends it without a
    // copy while the next change builds a new one.
    std::shared_ptr<const std::string> listBody(std::int64_t nowMs);
    std::size_t size() const;

    // Lines about refused requests and connections go here, limited per address and second;
    // expire() tells the counts held back.
    RefusalLines& refusals() { return refusals_; }

  private:
    void expireLocked(std::int64_t nowMs);
    PendingWrite dropLocked(const EntryKey& key, const char* why);
    PendingWrite record(const EntryChange& change);
    // Waits, without the lock, for the writes of one request's changes.
    bool await(const std::vector<PendingWrite>& writes);

    const StoreLimits limits_;
    LineLog log_;
    ChangeLog changes_;
    RefusalLines refusals_;
    mutable std::mutex lock_;
    EntryStore store_;
    // The earliest time an entry may expire; before it, no scan is needed.
    std::int64_t nextExpiryMs_;
    // The rendered list, or null after a change.
    std::shared_ptr<const std::string> listCache_;
};

} // namespace fbz
