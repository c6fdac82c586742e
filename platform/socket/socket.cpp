/*
 * Wraps the POSIX socket calls so that callers get a plain result and find the reason for a
 * failure in the thread's last socket error. Endpoints are converted between host and network byte
 * order here, at the system call. waitFor serves the waits on one socket, SocketPoller those on
 * many: clear, add each socket, wait, then ask by index. WakePipe gives such a wait a descriptor
 * that another thread can make readable; the waiter drains it afterwards, or the next wait would
 * end at once.
 */
#include "platform/socket/socket.h"

#include "platform/socket/socket_error.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace fbz
{

namespace
{

sockaddr_in toSockaddr(const Ipv4Endpoint& endpoint)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(endpoint.address);
    address.sin_port = htons(endpoint.port);
    return address;
}

// Has to follow the system call directly: another call in between could change errno before it is
// recorded.
bool succeeded(int result)
{
    if (result < 0) {
        recordErrno();
        return false;
    }
    return true;
}

// False stands for both a time-out and a failure; only the failure records an error.
bool waitFor(SocketHandle socket, short events, int timeoutMs)
{
    pollfd entry{socket, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    if (result < 0) {
        recordErrno();
        return false;
    }
    return result > 0;
}

} // namespace

std::string dottedAddress(std::uint32_t address)
{
    // 0x7F000001 gives 127.0.0.1.
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
           "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

SocketHandle createTcpSocket()
{
    const int handle = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (handle < 0)
        recordErrno();
    return handle < 0 ? kInvalidSocket : handle;
}

bool allowAddressReuse(SocketHandle socket)
{
    const int on = 1;
    return succeeded(::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on));
}

bool setNoDelay(SocketHandle socket)
{
    const int on = 1;
    return succeeded(::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on));
}

bool bindSocket(SocketHandle socket, const Ipv4Endpoint& local)
{
    const sockaddr_in address = toSockaddr(local);
    return succeeded(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

bool listenSocket(SocketHandle socket)
{
    return succeeded(::listen(socket, SOMAXCONN));
}

SocketHandle acceptSocket(SocketHandle listener, Ipv4Endpoint* peer)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // Linux does not hand the listener's O_NONBLOCK down to the accepted socket; a caller that
    // wants it must use setNonBlocking.
    const int handle =
        ::accept4(listener, reinterpret_cast<sockaddr*>(&address), &length, SOCK_CLOEXEC);
    if (handle < 0) {
        recordErrno();
        return kInvalidSocket;
    }
    if (peer) {
        peer->address = ntohl(address.sin_addr.s_addr);
        peer->port = ntohs(address.sin_port);
    }
    return handle;
}

bool connectSocket(SocketHandle socket, const Ipv4Endpoint& remote)
{
    const sockaddr_in address = toSockaddr(remote);
    int result;
    do {
        result = ::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } while (result < 0 && errno == EINTR);
    return succeeded(result);
}

int sendSocket(SocketHandle socket, const void* data, int length)
{
    ssize_t sent;
    do {
        // Fewer bytes than length may go out, so the caller has to send the rest. MSG_NOSIGNAL
        // turns a write to a closed connection into an EPIPE failure instead of a signal that
        // would by default end the process.
        sent = ::send(socket, data, static_cast<std::size_t>(length), MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        recordErrno();
    return static_cast<int>(sent);
}

int recvSocket(SocketHandle socket, void* buffer, int capacity)
{
    ssize_t received;
    do {
        received = ::recv(socket, buffer, static_cast<std::size_t>(capacity), 0);
    } while (received < 0 && errno == EINTR);
    if (received < 0)
        recordErrno();
    return static_cast<int>(received);
}

bool shutdownSend(SocketHandle socket)
{
    return succeeded(::shutdown(socket, SHUT_WR));
}

bool shutdownBoth(SocketHandle socket)
{
    return succeeded(::shutdown(socket, SHUT_RDWR));
}

bool closeSocket(SocketHandle socket)
{
    return succeeded(::close(socket));
}

bool setNonBlocking(SocketHandle socket, bool nonBlocking)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return succeeded(flags);
    // Only this one flag changes; the others read above are written back.
    const int wanted = nonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return succeeded(::fcntl(socket, F_SETFL, wanted));
}

int socketPendingError(SocketHandle socket)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Failures are returned here without a call to recordErrno.
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) < 0)
        return winsockCodeFromErrno(errno);
    return winsockCodeFromErrno(error);
}

std::uint16_t localPort(SocketHandle socket)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) < 0) {
        recordErrno();
        return 0;
    }
    return ntohs(address.sin_port);
}

bool lookupHost(const std::string& host, std::uint32_t& address)
{
    // A dotted address is taken as it is, without asking the resolver.
    in_addr dotted{};
    if (::inet_pton(AF_INET, host.c_str(), &dotted) == 1) {
        address = ntohl(dotted.s_addr);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = ::getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (result != 0 || !found) {
        // getaddrinfo returns its own codes instead of errno, so recordErrno would not fit.
        // Failures other than these two, even a passing one such as EAI_AGAIN, become
        // kSockHostNotFound.
        setLastSocketError(result == EAI_NODATA || result == EAI_ADDRFAMILY ? kSockNoHostData
                                                                            : kSockHostNotFound);
        return false;
    }
    // Takes the first address of the list, and before the list is freed.
    address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(found);
    return true;
}

bool waitReadable(SocketHandle socket, int timeoutMs)
{
    return waitFor(socket, POLLIN, timeoutMs);
}

bool waitWritable(SocketHandle socket, int timeoutMs)
{
    return waitFor(socket, POLLOUT, timeoutMs);
}

// Defined here because the header only declares pollfd, and destroying the vector needs the full
// type.
SocketPoller::SocketPoller() = default;
SocketPoller::~SocketPoller() = default;

void SocketPoller::clear()
{
    entries_.clear();
}

int SocketPoller::add(SocketHandle socket, bool wantRead, bool wantWrite)
{
    short events = 0;
    if (wantRead)
        events |= POLLIN;
    if (wantWrite)
        events |= POLLOUT;
    // The index counts from the last clear, which makes older ones invalid.
    entries_.push_back(pollfd{socket, events, 0});
    return static_cast<int>(entries_.size()) - 1;
}

int SocketPoller::wait(int timeoutMs)
{
    // An interrupted wait is not restarted, unlike in waitFor: it returns -1.
    const int result = ::poll(entries_.data(), entries_.size(), timeoutMs);
    if (result < 0)
        recordErrno();
    return result;
}

bool SocketPoller::readable(int index) const
{
    // poll reports POLLHUP and POLLERR even when not asked, so an entry added only for writing can
    // turn readable.
    return (entries_[static_cast<std::size_t>(index)].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool SocketPoller::writable(int index) const
{
    return (entries_[static_cast<std::size_t>(index)].revents & POLLOUT) != 0;
}

bool SocketPoller::failed(int index) const
{
    return (entries_[static_cast<std::size_t>(index)].revents & POLLNVAL) != 0;
}

WakePipe::WakePipe()
{
    int ends[2];
    // Both ends open together or stay -1, so readEnd_ alone tells whether the pipe exists.
    if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
        readEnd_ = ends[0];
        writeEnd_ = ends[1];
    }
}

WakePipe::~WakePipe()
{
    if (readEnd_ >= 0) {
        ::close(readEnd_);
        ::close(writeEnd_);
    }
}

void WakePipe::signal()
{
    const char byte = 1;
    // A full pipe already wakes the waiter; nothing is lost when this write fails.
    [[maybe_unused]] const ssize_t written = ::write(writeEnd_, &byte, 1);
}

void WakePipe::drain()
{
    char bytes[64];
    // Ends when the pipe is empty, since the non-blocking read then fails; a blocking read end
    // would hang here.
    while (::read(readEnd_, bytes, sizeof bytes) > 0) {
    }
}

} // namespace fbz
