#include "master/database_writer.h"

namespace fbz
{

DatabaseWriter::DatabaseWriter(EntryDatabase& database, ErrorLog errorLog)
    : database_(database), errorLog_(std::move(errorLog)), thread_(&DatabaseWriter::run, this)
{
}

DatabaseWriter::~DatabaseWriter()
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void DatabaseWriter::push(const EntryChange& change)
{
    {
        std::lock_guard<std::mutex> lock(queueLock_);
        queue_.push_back(change);
    }
    changed_.notify_all();
}

void DatabaseWriter::flush()
{
    std::unique_lock<std::mutex> lock(queueLock_);
    const std::uint64_t target = taken_ + (queue_.empty() ? 0 : 1);
    changed_.wait(lock, [&] { return written_ >= target; });
}

void DatabaseWriter::run()
{
    std::unique_lock<std::mutex> lock(queueLock_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty())
            return;
        std::vector<EntryChange> batch;
        batch.swap(queue_);
        ++taken_;
        lock.unlock();
        std::string error;
        if (!database_.apply(batch, error))
            errorLog_("database: " + error);
        lock.lock();
        ++written_;
        changed_.notify_all();
    }
}

} // namespace fbz
