/*
 * Checks which sockets a wait reports, under which key and with which flags, on real loopback
 * connections. The fixture opens the set, then a test registers sockets under keys of its own,
 * causes traffic from the other end and collects one wait into a map by key. Waits that expect
 * silence use a timeout of 0, while waits for something just sent allow up to kWaitMs, so that a
 * slow machine does not fail them.
 */
#include "platform/socket/socket.h"
#include "platform/socket/socket_error.h"
#include "platform/socket/socket_event_set.h"
#include "tests/platform/loopback_connection.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <vector>

namespace fbz
{
namespace
{

constexpr int kWaitMs = 10000;
constexpr int kCapacity = 16;
// The first flag asks for read and the second for write, so {true, true} further down asks for
// both.
constexpr SocketInterest kRead{true, false};
constexpr SocketInterest kWrite{false, true};
constexpr SocketInterest kNothing{false, false};

// A loopback pair whose server side closes with it too.
struct Connection : test::LoopbackConnection {
    // Runs before the base destructor closes the client and the listener. It closes whatever
    // handle `served` holds by then, which matters to a test that swaps handles.
    ~Connection() { closeSocket(served); }
};

class SocketEventSetTest : public ::testing::Test
{
  protected:
    void SetUp() override { ASSERT_TRUE(set.open()); }

    // The events of one wait, by key.
    std::map<std::uint64_t, SocketEvent> waitOnce(int timeoutMs, int capacity = kCapacity)
    {
        // Room for kCapacity = 16 events, so a caller must not pass a larger capacity.
        std::array<SocketEvent, kCapacity> events{};
        const int count = set.wait(events.data(), capacity, timeoutMs);
        EXPECT_GE(count, 0);
        std::map<std::uint64_t, SocketEvent> byKey;
        for (int i = 0; i < count; ++i)
            byKey[events[static_cast<std::size_t>(i)].key] = events[static_cast<std::size_t>(i)];
        // Two events with the same key would share one map entry and leave the map smaller than
        // count. max() turns the negative count of a failed wait into 0, so that only the check
        // above reports it.
        EXPECT_EQ(static_cast<int>(byKey.size()), std::max(count, 0)) << "a key twice";
        return byKey;
    }

    SocketEventSet set;
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on to its next
// expectation.
void sendByte(SocketHandle socket)
{
    const char byte = 'x';
    ASSERT_EQ(sendSocket(socket, &byte, 1), 1);
}

void readByte(SocketHandle socket)
{
    char byte;
    ASSERT_EQ(recvSocket(socket, &byte, 1), 1);
}

TEST_F(SocketEventSetTest, ReportsEachReadySocketByItsKeyAndNothingElse)
{
    Connection quiet, talking;
    ASSERT_TRUE(set.add(quiet.served, 7, kRead));
    ASSERT_TRUE(set.add(talking.served, 8, kRead));
    EXPECT_TRUE(waitOnce(0).empty()) << "nothing has arrived yet";

    sendByte(talking.client);
    std::map<std::uint64_t, SocketEvent> events = waitOnce(kWaitMs);
    // The size is asserted before any lookup because operator[] adds an entry for a key that is
    // missing.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[8].readable);
    EXPECT_FALSE(events[8].writable) << "write was not asked for";
    // Readiness is a state here and not a one-time notice. Otherwise a caller that reads only part
    // of its data would not be told about the rest.
    EXPECT_EQ(waitOnce(0).size(), 1u) << "reported again while unread";

    readByte(talking.served);
    EXPECT_TRUE(waitOnce(0).empty()) << "quiet once read";
}

TEST_F(SocketEventSetTest, ListenerIsReadableWhenAConnectionWaits)
{
    Connection connection;
    ASSERT_TRUE(set.add(connection.listener, 1, kRead));
    EXPECT_TRUE(waitOnce(0).empty());
    const SocketHandle caller = createTcpSocket();
    // This succeeds though nobody accepts: the kernel completes the handshake and queues the
    // connection, and that makes the listener readable. The fixture's own connection was accepted
    // earlier and does not count.
    ASSERT_TRUE(connectSocket(caller, {kLoopbackAddress, localPort(connection.listener)}));
    EXPECT_TRUE(waitOnce(kWaitMs)[1].readable);
    closeSocket(caller);
}

TEST_F(SocketEventSetTest, WritableIsReportedOnlyWhileWriteIsWanted)
{
    Connection connection;
    ASSERT_TRUE(set.add(connection.served, 3, kRead));
    // A fresh connection has room in its send buffer and could be written to at once, yet it is
    // not reported, as only read was asked for.
    EXPECT_TRUE(waitOnce(0).empty());

    ASSERT_TRUE(set.change(connection.served, 3, {true, true}));
    std::map<std::uint64_t, SocketEvent> events = waitOnce(kWaitMs);
    EXPECT_TRUE(events[3].writable);
    EXPECT_FALSE(events[3].readable);

    ASSERT_TRUE(set.change(connection.served, 4, kWrite));
    events = waitOnce(kWaitMs);
    EXPECT_EQ(events.count(3), 0u) << "the change replaced the key";
    EXPECT_TRUE(events[4].writable);

    // An idle socket is nearly always writable, so write interest left on after the last send
    // would end each wait at once.
    ASSERT_TRUE(set.change(connection.served, 4, kRead));
    EXPECT_TRUE(waitOnce(0).empty());
}

// An ended or reset stream is readable (a reset one whatever was asked for), and the read
// tells which.
TEST_F(SocketEventSetTest, HangUpsAreReadableAndTheReadTellsWhatHappened)
{
    struct Case {
        const char* name;
        bool reset;
        SocketInterest interest;
        int expectedRead;
        int expectedError;
    };
    const Case cases[] = {
        {"end of stream, read wanted", false, kRead, 0, 0},
        {"reset, read wanted", true, kRead, -1, kSockConnectionReset},
        {"reset, nothing wanted", true, kNothing, -1, kSockConnectionReset},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connection connection;
        ASSERT_TRUE(set.add(connection.served, 5, c.interest));
        if (c.reset) {
            // Lingering switched on with a time of 0 makes the close send a reset instead of an
            // orderly end of stream.
            const linger abort{1, 0};
            ::setsockopt(connection.client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        }
        closeSocket(connection.client);
        // Keeps the destructor from closing the same number again, which could belong to another
        // socket by then.
        connection.client = kInvalidSocket;
        EXPECT_TRUE(waitOnce(kWaitMs)[5].readable);
        char byte;
        // Cleared first because a read that returns 0 is no failure: the end of stream case
        // expects the error to be 0 still.
        setLastSocketError(0);
        EXPECT_EQ(recvSocket(connection.served, &byte, 1), c.expectedRead);
        EXPECT_EQ(lastSocketError(), c.expectedError);
        // The set outlives this round's connection and key 5 is used again in the next, so the
        // socket leaves the set before it is closed.
        ASSERT_TRUE(set.remove(connection.served));
    }
}

TEST_F(SocketEventSetTest, RemovedSocketIsNotReported)
{
    Connection kept, removed;
    ASSERT_TRUE(set.add(kept.served, 1, kRead));
    ASSERT_TRUE(set.add(removed.served, 2, kRead));
    ASSERT_TRUE(set.remove(removed.served));
    // Both sockets get a byte, so the removed one has the same chance to be reported as the kept
    // one.
    sendByte(removed.client);
    sendByte(kept.client);
    const std::map<std::uint64_t, SocketEvent> events = waitOnce(kWaitMs);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_EQ(events.count(1), 1u);
    ASSERT_TRUE(waitReadable(removed.served, 0)) << "the removed socket has data all the same";
}

// The kernel watches the open socket, not the number: a descriptor that another process still
// shares stays in the set after it is closed here, unless it was removed first. A successor
// that reuses its number is reported under its own key only.
TEST_F(SocketEventSetTest, KeyOfAClosedDescriptorIsNeverReportedForItsSuccessor)
{
    Connection old, successor;
    const int number = old.served;
    ASSERT_TRUE(set.add(number, 1, kRead));
    const int shared = ::dup(number); // as a child process holds it between fork and exec
    ASSERT_GE(shared, 0);
    ASSERT_TRUE(set.remove(number));
    closeSocket(number);
    // Puts the successor on the number just freed, which forces the reuse that would otherwise be
    // up to the kernel.
    ASSERT_EQ(::dup2(successor.served, number), number);
    closeSocket(successor.served);
    // The handles change owners so that each is closed once: `successor` now closes number and
    // `old` closes shared.
    successor.served = number;
    old.served = shared;
    ASSERT_TRUE(set.add(number, 2, kRead));

    sendByte(old.client);
    sendByte(successor.client);
    ASSERT_TRUE(waitReadable(shared, kWaitMs)) << "the old socket has data";
    std::map<std::uint64_t, SocketEvent> events = waitOnce(kWaitMs);
    EXPECT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[2].readable);
}

// Ready sockets beyond the capacity of one wait are reported by the next.
TEST_F(SocketEventSetTest, ReadySocketsBeyondTheCapacityComeInTheNextWait)
{
    constexpr int kConnections = 3;
    constexpr int kSmallCapacity = 2;
    std::vector<std::unique_ptr<Connection>> connections;
    for (int i = 0; i < kConnections; ++i) {
        // Connection cannot be copied or moved, so the vector holds pointers.
        connections.push_back(std::make_unique<Connection>());
        // The key is the index into connections, which the loop below uses to find the socket to
        // read.
        ASSERT_TRUE(set.add(connections.back()->served, static_cast<std::uint64_t>(i), kRead));
        sendByte(connections.back()->client);
    }
    std::map<std::uint64_t, SocketEvent> seen = waitOnce(kWaitMs, kSmallCapacity);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kSmallCapacity));
    // Emptying the two reported sockets keeps them out of the next wait. Of 3 connections with 2
    // places per wait, 1 is left.
    for (const auto& entry : seen)
        readByte(connections[entry.first]->served);
    const std::map<std::uint64_t, SocketEvent> rest = waitOnce(kWaitMs, kSmallCapacity);
    ASSERT_EQ(rest.size(), 1u);
    // insert() skips keys that are already there, so a total of 3 shows that the second wait
    // brought the missing socket and not a repeat.
    seen.insert(rest.begin(), rest.end());
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kConnections));
}

TEST_F(SocketEventSetTest, FailuresRecordTheLastSocketError)
{
    Connection connection;
    SocketEventSet unopened;
    setLastSocketError(0);
    EXPECT_FALSE(unopened.add(connection.served, 1, kRead));
    EXPECT_NE(lastSocketError(), 0);
    ASSERT_TRUE(set.open()) << "opening again keeps the set";

    struct Case {
        const char* name;
        bool (*call)(SocketEventSet&, SocketHandle);
    };
    // These cases run before the first successful add(), so `served` is still unknown to the set.
    const Case cases[] = {
        {"change before add",
         [](SocketEventSet& s, SocketHandle h) { return s.change(h, 1, kRead); }},
        {"remove before add", [](SocketEventSet& s, SocketHandle h) { return s.remove(h); }},
        {"add a closed descriptor",
         [](SocketEventSet& s, SocketHandle) { return s.add(kInvalidSocket, 1, kRead); }},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the error of one call cannot pass for that of the next.
        setLastSocketError(0);
        EXPECT_FALSE(c.call(set, connection.served)) << c.name;
        EXPECT_NE(lastSocketError(), 0) << c.name;
    }
    ASSERT_TRUE(set.add(connection.served, 1, kRead));
    setLastSocketError(0);
    // A second add() does not replace the key as change() does; it fails.
    EXPECT_FALSE(set.add(connection.served, 2, kRead)) << "added twice";
    EXPECT_NE(lastSocketError(), 0);
}

} // namespace
} // namespace fbz
