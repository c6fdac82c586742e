/*
 * Checks the wording of socket errors and a close that reads on until the peer has ended its
 * stream. The wording tests compare whole strings and walk the error table itself. The close tests
 * drive the client end of a loopback connection and judge by the return value, the logged lines
 * and what the client can still read.
 */
#include "platform/socket/close_gracefully.h"
#include "platform/socket/socket.h"
#include "platform/socket/socket_error.h"
#include "platform/socket/socket_error_text.h"
#include "tests/platform/loopback_connection.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

TEST(SocketErrorText, FormatsPrefixTextAndCode)
{
    struct Case {
        const char* prefix;
        int code;
        const char* expected;
    };
    // A code in a gap (10090), one beyond the table (99999) and a negative one (-5) get the
    // fallback text but keep their number. An empty prefix still leaves the colon.
    const Case cases[] = {
        {"Read error", 10054, "Read error: Connection reset by peer (10054)"},
        {"bind() failed", 10048, "bind() failed: Address already in use (10048)"},
        {"x", 10035, "x: Operation would block (10035)"},
        {"", 11004, ": No host data of that type was found (11004)"},
        {"first", 10004, "first: Interrupted system call (10004)"},
        {"last", 10101, "last: Graceful shutdown in progress (10101)"},
        {"gap", 10090, "gap: unknown error (10090)"},
        {"beyond", 99999, "beyond: unknown error (99999)"},
        {"negative", -5, "negative: unknown error (-5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(socketErrorText(c.prefix, c.code), c.expected);
}

TEST(SocketErrorText, CodeZeroTakesTheThreadsLastSocketError)
{
    setLastSocketError(10061);
    EXPECT_EQ(socketErrorText("connect", 0), "connect: Connection refused (10061)");
}

TEST(SocketErrorText, TableIsSortedSoEveryCodeIsFound)
{
    // Each entry is compared with the one before it, hence the start at 1. Strictly less also
    // rules out a code listed twice.
    for (std::size_t i = 1; i < std::size(WinsockErrorTable); ++i)
        EXPECT_LT(WinsockErrorTable[i - 1].code, WinsockErrorTable[i].code) << i;
    for (const WinsockError& entry : WinsockErrorTable)
        EXPECT_STREQ(winsockErrorText(entry.code), entry.text);
}

// The graceful close under test closes `served`.
using Connection = test::LoopbackConnection;

TEST(CloseGracefully, ReachesTheEndOfStreamWhenThePeerClosesToo)
{
    Connection connection;
    // Ends only the client's sending side: the close finds an end of stream to read, and the
    // client can still receive.
    shutdownSend(connection.client);
    test::RecordingLog log;
    EXPECT_TRUE(closeGracefully(connection.served, log));
    EXPECT_TRUE(log.lines().empty());
    char byte;
    ASSERT_TRUE(waitReadable(connection.client, 10000));
    EXPECT_EQ(recvSocket(connection.client, &byte, 1), 0) << "the peer sees our end of stream";
}

TEST(CloseGracefully, LogsUnexpectedBytesThenSucceedsAtTheEnd)
{
    Connection connection;
    sendSocket(connection.client, "abcdefg", 7);
    shutdownSend(connection.client);
    ASSERT_TRUE(waitReadable(connection.served, 10000));
    test::RecordingLog log;
    EXPECT_TRUE(closeGracefully(connection.served, log));
    // The seven bytes of "abcdefg" are counted and logged after an empty line, but do not make the
    // close fail.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "err: ", "err: FYI, received 7 unexpected bytes during shutdown."}));
}

TEST(CloseGracefully, NonBlockingSocketWithoutPendingDataFailsButIsClosed)
{
    Connection connection;
    // The client has neither sent nor ended anything, so a non-blocking read fails at once where a
    // blocking one would wait.
    setNonBlocking(connection.served, true);
    test::RecordingLog log;
    EXPECT_FALSE(closeGracefully(connection.served, log));
    EXPECT_EQ(lastSocketError(), kSockWouldBlock);
    char byte;
    ASSERT_TRUE(waitReadable(connection.client, 10000));
    EXPECT_EQ(recvSocket(connection.client, &byte, 1), 0) << "closed in every case";
}

} // namespace
} // namespace fbz
