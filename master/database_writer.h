#pragma once

// Writes list changes to the database in batches of one transaction. A request that changes
// the list waits for the batch holding its change before it is answered, so an "OK" is never
// lost to a crash; the first request to wait writes every change queued so far (a group
// commit: one transaction serves every request that came meanwhile, and no thread hand-over
// lies on a request's path). A sweep thread writes the changes no request waits for (expiries
// and the start-up's clean-up).
//
// Threads: requests and the sweep take queueLock_ to queue, to wait and to claim the one
// write under way; the database is written without the lock by whoever claimed it, so it is
// touched by one thread at a time.

#include "master/entry_database.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fbz
{

class DatabaseWriter
{
  public:
    using ErrorLog = std::function<void(const std::string&)>;

    DatabaseWriter(EntryDatabase& database, ErrorLog errorLog);
    // Writes what is still queued, then ends the sweep.
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    // Queues a change; the write it goes out with.
    PendingWrite push(const EntryChange& change);
    // Blocks until that write is done, writing it when no other write is under way; false
    // when it failed (or `write` is null).
    bool await(const PendingWrite& write);
    // Blocks until every change pushed before the call is written (start-up and tests).
    void flush();

    // The writer as the list service's change log.
    ChangeLog changeLog();

  private:
    // With the lock held and no write under way: writes the queued changes, without the lock.
    void writeQueued(std::unique_lock<std::mutex>& lock);
    void sweep();

    EntryDatabase& database_;
    ErrorLog errorLog_;
    std::mutex queueLock_;
    std::condition_variable written_;    // a write ended
    std::condition_variable stopSignal_; // the sweep is to end
    std::vector<EntryChange> queue_;
    // The outcome of the queued changes' write, and of the write under way (null when none).
    std::shared_ptr<WriteOutcome> queuedWrite_;
    std::shared_ptr<WriteOutcome> writing_;
    bool stopping_ = false;
    std::thread sweeper_;
};

} // namespace fbz
