/*
 * Makes blocking HTTP exchanges over fresh TCP connections whose source address the caller picks,
 * so one machine can stand for many clients. getOnce takes its socket from connectFrom, sends one
 * request, counts the reply and closes the socket; whoever calls connectFrom directly must close
 * it. Threads may call at the same time, as each has its own read buffer.
 */
#include "bench/master/bench_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace fbz::bench
{

namespace
{

constexpr std::uint32_t kSourceBase = 0x7F010000; // 127.1.0.0
constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::size_t kReadPiece = 64 * 1024;

} // namespace

// Larger numbers carry into the next octet: n = 256 gives 127.1.1.0.
std::uint32_t sourceAddress(std::uint32_t n)
{
    return kSourceBase + n;
}

int connectFrom(std::uint32_t source, std::uint16_t port)
{
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so bind picks a free one.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(source);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(kLoopback);
    if (connection >= 0 &&
        ::bind(connection, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        ::connect(connection, reinterpret_cast<sockaddr*>(&remote), sizeof remote) == 0)
        return connection;
    if (connection >= 0)
        ::close(connection);
    return -1;
}

long getOnce(std::uint32_t source, std::uint16_t port, const std::string& target)
{
    const int connection = connectFrom(source, port);
    if (connection < 0)
        return -1;
    const std::string request = "GET " + target + " HTTP/1.1\r\nHost: bench\r\n\r\n";
    long total = -1;
    if (::send(connection, request.data(), request.size(), MSG_NOSIGNAL) ==
        static_cast<ssize_t>(request.size())) {
        static thread_local char piece[kReadPiece];
        total = 0;
        ssize_t got;
        // The end of the reply is the server closing the connection, so a server that kept it open
        // would block this loop.
        while ((got = ::recv(connection, piece, sizeof piece, 0)) > 0)
            total += got;
        // A broken read discards the bytes counted so far.
        if (got < 0)
            total = -1;
    }
    ::close(connection);
    return total;
}

} // namespace fbz::bench
