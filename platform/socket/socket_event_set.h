#pragma once

#include "platform/socket/socket.h"

#include <cstdint>
#include <vector>

struct epoll_event;

namespace fbz
{

// What a watched socket is reported for. Hang-ups and errors are reported either way.
struct SocketInterest {
    bool read = false;
    bool write = false;
};

inline bool operator==(SocketInterest a, SocketInterest b)
{
    return a.read == b.read && a.write == b.write;
}

// A ready socket from a SocketEventSet wait, named by the key it was added with.
struct SocketEvent {
    std::uint64_t key = 0;
    // Data, end of stream, hang-up or an error: a read will not block, and a failing read
    // reports the error (as SocketPoller::readable).
    bool readable = false;
    bool writable = false;
};

// Sockets watched across many waits (epoll): the kernel keeps the list, so a wait costs by
// the sockets that are ready, not by the sockets watched. A socket is added once with a
// caller's key and removed before it is closed: a descriptor another process still shares
// stays in the set after this process closes it.
class SocketEventSet
{
  public:
    SocketEventSet();
    ~SocketEventSet();
    SocketEventSet(const SocketEventSet&) = delete;
    SocketEventSet& operator=(const SocketEventSet&) = delete;

    // Creates the kernel's set unless it exists; every other call fails before this.
    bool open();
    bool add(SocketHandle socket, std::uint64_t key, SocketInterest interest);
    bool change(SocketHandle socket, std::uint64_t key, SocketInterest interest);
    bool remove(SocketHandle socket);
    // Waits up to `timeoutMs` (-1: without end) and fills at most `capacity` events (ready
    // sockets beyond that are reported by the next wait). Number filled, 0 on time-out, -1
    // on failure.
    int wait(SocketEvent* events, int capacity, int timeoutMs);

  private:
    int epoll_ = -1;
    // The kernel's results of a wait; grown to the largest capacity asked for.
    std::vector<epoll_event> ready_;
};

} // namespace fbz
