/*
 * Passes a wake-up between threads through one flag, so signals given before a wait takes it merge
 * into one.
 */
#include "platform/threads/auto_reset_event.h"

namespace fbz
{

void AutoResetEvent::signal()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        signalled_ = true;
    }
    wake_.notify_one();
}

void AutoResetEvent::wait()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate skips spurious wakeups and takes an earlier signal without sleeping.
    wake_.wait(lock, [this] { return signalled_; });
    signalled_ = false;
}

bool AutoResetEvent::waitFor(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!wake_.wait_for(lock, timeout, [this] { return signalled_; }))
        return false;
    signalled_ = false;
    return true;
}

} // namespace fbz
