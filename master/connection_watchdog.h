#pragma once

// Cuts connections that take too long. The HTTP library's own timeout counts idle time
// only, so a client that sends one byte a second would hold a connection for hours; here a
// connection must deliver its whole request within `requestLimit`, and may stay open at
// most `lifetimeLimit` in all. A cut is a shutdown of the socket, which the HTTP library
// then sees as a closed connection and cleans up itself.
//
// Watchdog thread: takes watchLock_ for each check. The HTTP threads call opened,
// requestArrived and closed (under the same lock); closed comes before the library closes
// the descriptor, so a cut never reaches a descriptor that was reused.

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace fbz
{

class ConnectionWatchdog
{
  public:
    using Clock = std::chrono::steady_clock;

    ConnectionWatchdog(Clock::duration requestLimit, Clock::duration lifetimeLimit);
    ~ConnectionWatchdog();
    ConnectionWatchdog(const ConnectionWatchdog&) = delete;
    ConnectionWatchdog& operator=(const ConnectionWatchdog&) = delete;

    void opened(const void* connection, int descriptor);
    void requestArrived(const void* connection);
    void closed(const void* connection);

  private:
    struct Watch {
        int descriptor;
        Clock::time_point opened;
        bool requestArrived;
        bool cut;
    };

    void run();
    bool overdue(const Watch& watch, Clock::time_point now) const;

    const Clock::duration requestLimit_;
    const Clock::duration lifetimeLimit_;
    std::mutex watchLock_;
    std::condition_variable stopSignal_;
    bool stopping_ = false;
    std::map<const void*, Watch> watches_;
    std::thread thread_;
};

} // namespace fbz
