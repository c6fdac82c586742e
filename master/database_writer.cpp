/*
 * Gathers changes in a queue and writes each batch through whichever thread claims it: a waiting
 * caller or the sweep. push hands out an outcome shared by the whole batch, and await blocks on
 * it. writing_ marks the claim, so one batch is written at a time.
 */
#include "master/database_writer.h"

namespace fbz
{

namespace
{

// How soon a change that no request waits for reaches the disk.
constexpr std::chrono::milliseconds kSweepInterval{200};

} // namespace

DatabaseWriter::DatabaseWriter(EntryDatabase& database, ErrorLog errorLog)
    : database_(database), errorLog_(std::move(errorLog)), sweeper_(&DatabaseWriter::sweep, this)
{
}

DatabaseWriter::~DatabaseWriter()
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    sweeper_.join();
}

PendingWrite DatabaseWriter::push(const EntryChange& change)
{
    std::lock_guard<std::mutex> lock(queueLock_);
    queue_.push_back(change);
    // The first change after a claim opens a new outcome; later ones share it.
    if (!queuedWrite_)
        queuedWrite_ = std::make_shared<WriteOutcome>();
    return queuedWrite_;
}

bool DatabaseWriter::await(const PendingWrite& write)
{
    if (!write)
        return false;
    std::unique_lock<std::mutex> lock(queueLock_);
    while (!write->done) {
        // The write under way may be an earlier batch, so the loop checks its own outcome again
        // after waking.
        if (writing_)
            written_.wait(lock);
        else
            writeQueued(lock);
    }
    return write->written;
}

void DatabaseWriter::flush()
{
    PendingWrite last;
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        // The queued batch starts only after the current write ends, so waiting for it covers
        // both.
        last = queuedWrite_ ? queuedWrite_ : writing_;
    }
    if (last)
        await(last);
}

ChangeLog DatabaseWriter::changeLog()
{
    return {[this](const EntryChange& change) { return push(change); },
            [this](const PendingWrite& write) { return await(write); }};
}

void DatabaseWriter::writeQueued(std::unique_lock<std::mutex>& lock)
{
    if (queue_.empty())
        return;
    std::vector<EntryChange> batch;
    batch.swap(queue_);
    // Queue and outcome are claimed under one lock, so changes pushed during the write join the
    // next batch.
    writing_ = std::move(queuedWrite_);
    lock.unlock();
    std::string error;
    const bool written = database_.apply(batch, error);
    if (!written)
        errorLog_("database: " + error);
    lock.lock();
    writing_->written = written;
    writing_->done = true;
    writing_.reset();
    written_.notify_all();
}

void DatabaseWriter::sweep()
{
    std::unique_lock<std::mutex> lock(queueLock_);
    for (;;) {
        const bool stop = stopSignal_.wait_for(lock, kSweepInterval, [this] { return stopping_; });
        // Claiming now would replace the outcome of a write still running.
        while (writing_)
            written_.wait(lock);
        writeQueued(lock);
        if (stop)
            return;
    }
}

} // namespace fbz
