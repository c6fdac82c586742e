#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace fbz
{

// An event that wakes one waiter and resets itself, like a Windows auto-reset event:
// a signal given while nobody waits is kept until the next wait takes it.
class AutoResetEvent
{
  public:
    void signal();
    // Blocks until signalled; consumes the signal.
    void wait();
    // Returns true when signalled within the timeout (the signal is consumed).
    bool waitFor(std::chrono::milliseconds timeout);

  private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool signalled_ = false;
};

} // namespace fbz
