// Both ends of a game connection send every frame at once (TCP_NODELAY): a frame held back
// until the previous one is acknowledged reaches the other players a round trip late.
#include "net/game_client.h"
#include "server/game_server.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using fbz::test::QuietLog;

namespace
{

int portOf(const sockaddr_in& address)
{
    // The port is stored in network byte order and has to be converted before it can be compared
    // with `port`.
    return ntohs(address.sin_port);
}

// This process's connected TCP sockets with one end on `port`.
std::vector<int> connectionsOnPort(int port)
{
    std::vector<int> sockets;
    DIR* directory = opendir("/proc/self/fd");
    if (directory == nullptr)
        return sockets;
    while (const dirent* entry = readdir(directory)) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_in local{};
        sockaddr_in peer{};
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        // `.` and `..` would read as descriptor 0. Descriptors that are not IPv4 sockets drop out
        // next, and the listening socket goes too, since it has no peer.
        if (entry->d_name[0] == '.' ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
            local.sin_family != AF_INET ||
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0)
            continue;
        // The client's socket has the server's port as its peer, the server's accepted socket has
        // it as its own, so both ends match.
        if (portOf(local) == port || portOf(peer) == port)
            sockets.push_back(fd);
    }
    closedir(directory);
    return sockets;
}

bool noDelay(int socket)
{
    int on = 0;
    socklen_t length = sizeof on;
    // A failed query counts as off, so the test cannot pass on an option it did not read.
    return getsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0 && on != 0;
}

TEST(NoDelay, TheGamesConnectionAndTheServersSocketForItSendAtOnce)
{
    QuietLog log;
    // Server and client run in this one process, which is what puts both sockets in its descriptor
    // table.
    fbz::GameServer server("test", 0, 4, true, log);
    server.start(true);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (server.listeningPort() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(fbz::test::kPollInterval);
    const int port = server.listeningPort();
    ASSERT_NE(port, 0);

    fbz::GameClient client("127.0.0.1", "Ann", port, log);
    client.start();
    deadline = std::chrono::steady_clock::now() + 10s;
    // The id stays 0 until the server has assigned one. By then it has accepted the connection, so
    // both ends exist when the sockets are collected.
    while (client.clientId() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(fbz::test::kPollInterval);
    ASSERT_NE(client.clientId(), 0) << "not logged in";

    const std::vector<int> ends = connectionsOnPort(port);
    ASSERT_EQ(ends.size(), 2u) << "the client's socket and the server's";
    for (int socket : ends)
        EXPECT_TRUE(noDelay(socket)) << "socket " << socket;
    client.stop();
    server.stop();
}

} // namespace
