/*
 * Exercises the socket functions on real loopback connections and checks that failures are
 * reported as Winsock codes. Listener provides a free port for clients to connect to, and the
 * tests close the other handles they create. The last socket error is read straight after the
 * failing call, before another call can replace it. The poller test registers handles, waits, and
 * then asks for the results by index.
 */
#include "platform/socket/socket.h"
#include "platform/socket/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace fbz
{
namespace
{

TEST(SocketErrors, ErrnoBecomesTheWinsockCodeOfTheSameMeaning)
{
    struct Case {
        int errnoValue;
        int code;
    };
    // EWOULDBLOCK and EAGAIN are the same number on Linux and share 10035. Zero stays zero, as it
    // means no error.
    const Case cases[] = {
        {ECONNREFUSED, 10061}, {EADDRINUSE, 10048},  {EWOULDBLOCK, 10035}, {EAGAIN, 10035},
        {ECONNRESET, 10054},   {ETIMEDOUT, 10060},   {ENOTCONN, 10057},    {EHOSTUNREACH, 10065},
        {EINTR, 10004},        {EINPROGRESS, 10036}, {EBADF, 10009},       {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winsockCodeFromErrno(c.errnoValue), c.code) << std::strerror(c.errnoValue);
}

// A listening socket on a free loopback port.
struct Listener {
    SocketHandle socket = createTcpSocket();
    std::uint16_t port = 0;
    Listener()
    {
        // Port 0 lets the system pick a free port, which localPort() can read back only after the
        // bind.
        bindSocket(socket, {kLoopbackAddress, 0});
        listenSocket(socket);
        port = localPort(socket);
    }
    ~Listener() { closeSocket(socket); }
};

TEST(Sockets, BindingAPortAnotherSocketListensOnFailsWithAddressInUse)
{
    Listener first;
    ASSERT_NE(first.port, 0);
    const SocketHandle second = createTcpSocket();
    ASSERT_NE(second, kInvalidSocket);
    ASSERT_TRUE(allowAddressReuse(second));
    // Address 0 stands for all interfaces and so includes the loopback address of the first
    // socket. Address reuse does not help against a socket that is still listening.
    EXPECT_FALSE(bindSocket(second, {0, first.port}));
    EXPECT_EQ(lastSocketError(), kSockAddressInUse);
    closeSocket(second);
}

TEST(Sockets, ConnectToAClosedPortIsRefused)
{
    std::uint16_t port;
    {
        // Closed at the end of the block, which leaves a port number that was free a moment ago
        // and that nobody listens on.
        Listener gone;
        port = gone.port;
    }
    const SocketHandle client = createTcpSocket();
    EXPECT_FALSE(connectSocket(client, {kLoopbackAddress, port}));
    EXPECT_EQ(lastSocketError(), kSockConnectionRefused);
    closeSocket(client);
}

TEST(Sockets, ExchangeNonBlockingReadAndEndOfStream)
{
    Listener listener;
    const SocketHandle client = createTcpSocket();
    ASSERT_TRUE(connectSocket(client, {kLoopbackAddress, listener.port}));
    Ipv4Endpoint peer;
    const SocketHandle served = acceptSocket(listener.socket, &peer);
    ASSERT_NE(served, kInvalidSocket);
    EXPECT_EQ(peer.address, kLoopbackAddress);
    EXPECT_EQ(dottedAddress(peer.address), "127.0.0.1");

    ASSERT_TRUE(setNonBlocking(served, true));
    char buffer[16];
    // Nothing has been sent yet. On a blocking socket this read would hang the test.
    EXPECT_EQ(recvSocket(served, buffer, sizeof buffer), -1);
    EXPECT_EQ(lastSocketError(), kSockWouldBlock);

    EXPECT_EQ(sendSocket(client, "hello", 5), 5);
    ASSERT_TRUE(waitReadable(served, 10000));
    EXPECT_EQ(recvSocket(served, buffer, sizeof buffer), 5);
    EXPECT_EQ(std::memcmp(buffer, "hello", 5), 0);

    ASSERT_TRUE(shutdownSend(client));
    ASSERT_TRUE(waitReadable(served, 10000));
    // A result of 0 is the end of the stream, unlike the -1 above, which only meant that there was
    // no data yet.
    EXPECT_EQ(recvSocket(served, buffer, sizeof buffer), 0);
    closeSocket(client);
    closeSocket(served);
}

TEST(Sockets, SendToAClosedPeerFailsWithoutSigpipe)
{
    // SIGPIPE left at its default would end this test process.
    std::signal(SIGPIPE, SIG_DFL);
    Listener listener;
    const SocketHandle client = createTcpSocket();
    ASSERT_TRUE(connectSocket(client, {kLoopbackAddress, listener.port}));
    const SocketHandle served = acceptSocket(listener.socket, nullptr);
    closeSocket(served);
    char bytes[4096] = {};
    int result = 0;
    // The first send can still succeed, because the peer's reset comes only as the answer to it.
    // The loop repeats until a send fails and gives up after 100 tries.
    for (int i = 0; i < 100 && result >= 0; ++i)
        result = sendSocket(client, bytes, sizeof bytes);
    EXPECT_EQ(result, -1);
    // Linux may report the broken connection as ECONNRESET or EPIPE; one code is expected for
    // both.
    EXPECT_EQ(lastSocketError(), kSockConnectionReset);
    closeSocket(client);
}

TEST(Sockets, HostLookupTakesDottedAddressesAndReportsUnknownHosts)
{
    std::uint32_t address = 0;
    ASSERT_TRUE(lookupHost("10.1.2.3", address));
    // The first number is the most significant byte: 10, 1, 2, 3 gives 0x0A, 0x01, 0x02, 0x03.
    EXPECT_EQ(address, 0x0A010203u);
    ASSERT_TRUE(lookupHost("localhost", address));
    // Only the top byte is compared, so any address in the 127 network passes for localhost.
    EXPECT_EQ(address >> 24, 127u);
    EXPECT_FALSE(lookupHost("no-such-host.invalid", address));
    EXPECT_EQ(lastSocketError(), kSockHostNotFound);
}

TEST(SocketPoller, ReportsReadableWritableAndWakeUps)
{
    Listener listener;
    WakePipe wake;
    ASSERT_TRUE(wake.isOpen());
    SocketPoller poller;
    poller.add(wake.readHandle(), true, false);
    const int listenerIndex = poller.add(listener.socket, true, false);
    EXPECT_EQ(poller.wait(0), 0);

    wake.signal();
    // After clear() the handles have to be added again, and the indexes start over from 0.
    poller.clear();
    const int wakeIndex = poller.add(wake.readHandle(), true, false);
    ASSERT_EQ(poller.wait(10000), 1);
    EXPECT_TRUE(poller.readable(wakeIndex));
    // Without this the pipe would stay readable and end the next wait too.
    wake.drain();

    const SocketHandle client = createTcpSocket();
    ASSERT_TRUE(connectSocket(client, {kLoopbackAddress, listener.port}));
    poller.clear();
    poller.add(wake.readHandle(), true, false);
    // Added second both times, the listener gets the same index as in the first round.
    ASSERT_EQ(poller.add(listener.socket, true, false), listenerIndex);
    const int clientIndex = poller.add(client, false, true);
    // The client is writable and the listener may have its connection waiting as well, hence at
    // least 1.
    ASSERT_GE(poller.wait(10000), 1);
    EXPECT_FALSE(poller.readable(0)) << "the drained pipe stays quiet";
    EXPECT_TRUE(poller.writable(clientIndex));
    closeSocket(client);
}

} // namespace
} // namespace fbz
