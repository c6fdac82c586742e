#pragma once

// Writes list changes to the database on its own thread, in batches of one transaction, so
// a slow disk never holds the requests that change or read the list.
//
// Writer thread: takes the queued changes under queueLock_ and writes them without it; the
// database is touched by no other thread while the writer runs.

#include "master/entry_database.h"

#include <condition_variable>
#include <functional>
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
    // Writes what is still queued, then ends the thread.
    ~DatabaseWriter();
    DatabaseWriter(const DatabaseWriter&) = delete;
    DatabaseWriter& operator=(const DatabaseWriter&) = delete;

    void push(const EntryChange& change);
    // Blocks until every change pushed before the call is written (start-up and tests).
    void flush();

  private:
    void run();

    EntryDatabase& database_;
    ErrorLog errorLog_;
    std::mutex queueLock_;
    std::condition_variable changed_;
    std::vector<EntryChange> queue_;
    // Batches taken from the queue and batches written: flush waits for the two to meet.
    std::uint64_t taken_ = 0;
    std::uint64_t written_ = 0;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace fbz
