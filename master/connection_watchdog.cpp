/*
 * Tracks each open connection by its pointer and shuts down the sockets of those that overrun a
 * time limit. Callers add, mark and erase entries, while a background thread scans the same map at
 * a fixed interval. One lock guards the map and the stop flag.
 */
#include "master/connection_watchdog.h"

#include <sys/socket.h>

namespace fbz
{

namespace
{

// How often overdue connections are looked for; a cut comes at most this much late.
constexpr std::chrono::milliseconds kCheckInterval{250};

} // namespace

// thread_ is declared last, so run starts after the members it uses are built.
ConnectionWatchdog::ConnectionWatchdog(Clock::duration requestLimit, Clock::duration lifetimeLimit)
    : requestLimit_(requestLimit), lifetimeLimit_(lifetimeLimit),
      thread_(&ConnectionWatchdog::run, this)
{
}

ConnectionWatchdog::~ConnectionWatchdog()
{
    {
        std::lock_guard<std::mutex> lock(watchLock_);
        stopping_ = true;
    }
    stopSignal_.notify_all();
    thread_.join();
}

void ConnectionWatchdog::opened(const void* connection, int descriptor)
{
    std::lock_guard<std::mutex> lock(watchLock_);
    watches_[connection] = {descriptor, Clock::now(), false, false};
}

void ConnectionWatchdog::requestArrived(const void* connection)
{
    std::lock_guard<std::mutex> lock(watchLock_);
    auto found = watches_.find(connection);
    if (found != watches_.end())
        found->second.requestArrived = true;
}

void ConnectionWatchdog::closed(const void* connection)
{
    std::lock_guard<std::mutex> lock(watchLock_);
    watches_.erase(connection);
}

bool ConnectionWatchdog::overdue(const Watch& watch, Clock::time_point now) const
{
    const auto age = now - watch.opened;
    // With limits of 10 s and 60 s, a connection without a request is overdue at 10 s, one with a
    // request at 60 s.
    return age >= lifetimeLimit_ || (!watch.requestArrived && age >= requestLimit_);
}

void ConnectionWatchdog::run()
{
    std::unique_lock<std::mutex> lock(watchLock_);
    while (!stopSignal_.wait_for(lock, kCheckInterval, [this] { return stopping_; })) {
        const auto now = Clock::now();
        for (auto& [connection, watch] : watches_) {
            if (watch.cut || !overdue(watch, now))
                continue;
            ::shutdown(watch.descriptor, SHUT_RDWR);
            // The entry stays until closed erases it; the mark prevents a second shutdown.
            watch.cut = true;
        }
    }
}

} // namespace fbz
