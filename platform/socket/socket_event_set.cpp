/*
 * Wraps one epoll instance. open() creates the kernel's set, control() does the shared work of
 * adding and changing entries, and wait() turns the kernel's results into events that carry the
 * caller's key. Failing system calls go through recordErrno() before the method reports them.
 */
#include "platform/socket/socket_event_set.h"

#include "platform/socket/socket_error.h"

#include <sys/epoll.h>
#include <unistd.h>

namespace fbz
{

namespace
{

bool control(int epoll, int operation, SocketHandle socket, std::uint64_t key,
             SocketInterest interest)
{
    epoll_event event{};
    // Level-triggered, as EPOLLET is not set: a socket with data left unread is reported again by
    // the next wait.
    event.events = (interest.read ? EPOLLIN : 0u) | (interest.write ? EPOLLOUT : 0u);
    event.data.u64 = key;
    if (::epoll_ctl(epoll, operation, socket, &event) < 0) {
        recordErrno();
        return false;
    }
    return true;
}

} // namespace

SocketEventSet::SocketEventSet() = default;

SocketEventSet::~SocketEventSet()
{
    if (epoll_ >= 0)
        ::close(epoll_);
}

bool SocketEventSet::open()
{
    if (epoll_ < 0)
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    if (epoll_ < 0) {
        recordErrno();
        return false;
    }
    return true;
}

bool SocketEventSet::add(SocketHandle socket, std::uint64_t key, SocketInterest interest)
{
    return control(epoll_, EPOLL_CTL_ADD, socket, key, interest);
}

bool SocketEventSet::change(SocketHandle socket, std::uint64_t key, SocketInterest interest)
{
    return control(epoll_, EPOLL_CTL_MOD, socket, key, interest);
}

bool SocketEventSet::remove(SocketHandle socket)
{
    if (::epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr) < 0) {
        recordErrno();
        return false;
    }
    return true;
}

int SocketEventSet::wait(SocketEvent* events, int capacity, int timeoutMs)
{
    // Grows only, so repeated waits reuse the memory. `capacity` must be above 0, or epoll_wait
    // refuses it.
    if (ready_.size() < static_cast<std::size_t>(capacity))
        ready_.resize(static_cast<std::size_t>(capacity));
    const int count = ::epoll_wait(epoll_, ready_.data(), capacity, timeoutMs);
    // A wait interrupted by a signal also ends here as -1.
    if (count < 0) {
        recordErrno();
        return -1;
    }
    for (int i = 0; i < count; ++i) {
        const epoll_event& ready = ready_[static_cast<std::size_t>(i)];
        events[i].key = ready.data.u64;
        // A socket watched only for writing can still come back readable, when it has hung up or
        // failed.
        events[i].readable = (ready.events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0;
        events[i].writable = (ready.events & EPOLLOUT) != 0;
    }
    return count;
}

} // namespace fbz
