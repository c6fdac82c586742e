// The limit on lines about connections: first its windows on plain data, then a server under
// connection churn from four addresses beside a logged-in player who chats.
#include "server/connection_log.h"
#include "tests/server/server_fixture.h"

#include <atomic>
#include <regex>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

using std::chrono::milliseconds;

// Checks the cap on connection lines at two levels. The first two tests pass made-up times to the
// window functions, so they never wait for a real second: connectionLineDue counts lines against
// an address's window, and summaries are appended to the caller's vector once a window has ended.
// The last test lets threads run churn against a real server and then counts the logged lines with
// countMatching.
const LogTime kStart = LogTime() + std::chrono::hours(1);

std::vector<std::string> textsOf(const std::vector<LoggedLine>& lines, LogStream stream)
{
    std::vector<std::string> texts;
    for (const LoggedLine& line : lines)
        if (line.stream == stream)
            texts.push_back(line.text);
    return texts;
}

TEST(ConnectionLog, AnAddressWritesItsFirstLinesOfASecondThenOneSummaryPerStream)
{
    ConnectionLogWindows windows;
    std::vector<LoggedLine> summaries;
    const std::uint32_t a = loopbackHost(1);
    const std::uint32_t b = loopbackHost(2);
    for (int i = 0; i < kConnectionLinesPerWindow; ++i)
        EXPECT_TRUE(connectionLineDue(windows, a, LogStream::Output, kStart, summaries)) << i;
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(
            connectionLineDue(windows, a, LogStream::Output, kStart + milliseconds(i), summaries));
    // Both streams draw on one share per address: a's Output lines have used it up, so its first
    // Error line is held back too, but counted apart for the Error summary.
    EXPECT_FALSE(connectionLineDue(windows, a, LogStream::Error, kStart, summaries));
    EXPECT_TRUE(connectionLineDue(windows, b, LogStream::Error, kStart, summaries))
        << "each address has its own window";
    EXPECT_TRUE(summaries.empty()) << "nothing is summed up before the window ends";
    // The window runs from the address's first line, not its latest: opened at kStart and a second
    // long, it has 600 ms left at 400 ms.
    EXPECT_EQ(msUntilConnectionLogSummary(windows, kStart + milliseconds(400)), 600);

    // The next line after the window: the summaries first, then the line as it comes.
    const LogTime later = kStart + kConnectionLogWindow;
    EXPECT_EQ(msUntilConnectionLogSummary(windows, later), 0);
    // At exactly one second the window counts as over. This call appends a's two summaries and
    // opens a new window, in which the line it asks about is the first.
    EXPECT_TRUE(connectionLineDue(windows, a, LogStream::Output, later, summaries));
    EXPECT_EQ(textsOf(summaries, LogStream::Output),
              std::vector<std::string>{
                  "Left out 5 lines about connections from 127.0.0.1 in the last second."});
    EXPECT_EQ(textsOf(summaries, LogStream::Error),
              std::vector<std::string>{
                  "Left out 1 lines about connections from 127.0.0.1 in the last second."});
    // The new window of a has held nothing back, and neither had b's, so there is no summary to
    // wait for and the answer is -1 instead of a time.
    EXPECT_EQ(msUntilConnectionLogSummary(windows, later), -1) << "nothing held back now";
}

TEST(ConnectionLog, EndedWindowsAreSummedUpAndForgotten)
{
    ConnectionLogWindows windows;
    std::vector<LoggedLine> summaries;
    // The <= sends one line more than the share, so exactly one is left out.
    for (int i = 0; i <= kConnectionLinesPerWindow; ++i)
        connectionLineDue(windows, loopbackHost(1), LogStream::Error, kStart, summaries);
    connectionLineDue(windows, loopbackHost(2), LogStream::Output, kStart, summaries);
    // This window opens half a second later and so ends at 1500 ms, after the last call below.
    connectionLineDue(windows, loopbackHost(3), LogStream::Output, kStart + milliseconds(500),
                      summaries);

    // One millisecond short of the window's length ends nothing; the next call, at 1000 ms, ends
    // the windows of the first two addresses and removes them.
    endConnectionLogWindows(windows, kStart + milliseconds(999), summaries);
    EXPECT_TRUE(summaries.empty());
    endConnectionLogWindows(windows, kStart + kConnectionLogWindow, summaries);
    EXPECT_EQ(textsOf(summaries, LogStream::Error),
              std::vector<std::string>{
                  "Left out 1 lines about connections from 127.0.0.1 in the last second."});
    EXPECT_TRUE(textsOf(summaries, LogStream::Output).empty())
        << "a window that left nothing out needs no summary";
    EXPECT_EQ(windows.size(), 1u) << "only 127.0.0.3's window is still open";
}

// Connects and closes again and again from one address until stopped.
void churn(std::uint16_t port, std::uint32_t from, const std::atomic<bool>& stop,
           std::atomic<long>& cycles)
{
    while (!stop) {
        TestClient passing(port, 0, from);
        ++cycles;
    }
}

// Counts a line once however often the pattern occurs in it. The search accepts a match anywhere
// in the line, so callers anchor with ^ where the start matters.
int countMatching(const std::vector<std::string>& lines, const std::regex& pattern)
{
    int count = 0;
    for (const std::string& line : lines)
        count += std::regex_search(line, pattern) ? 1 : 0;
    return count;
}

TEST_F(ServerTest, ChurnIsLoggedAFewLinesASecondPerAddressWhilePlayersAreLoggedInFull)
{
    startServer();
    // The players join from addresses of their own, so the churn cannot use up their share of
    // lines.
    auto ann = join("Ann", {}, loopbackHost(10));
    auto bob = join("Bob", {ann.get()}, loopbackHost(11));
    std::atomic<bool> stop{false};
    std::atomic<long> cycles{0};
    std::vector<std::thread> attackers;
    const auto started = std::chrono::steady_clock::now();
    for (int host = 2; host <= 5; ++host)
        attackers.emplace_back(churn, port, loopbackHost(host), std::cref(stop), std::ref(cycles));
    // Fifty chats with a 20 ms rest after each keep the churn going for at least a second, long
    // enough for a window to end and be summed up.
    constexpr int kChats = 50;
    for (int i = 0; i < kChats; ++i) {
        // Ann writes 0 as the sender and Bob must receive 1, her id, put in by the server.
        ASSERT_TRUE(ann->send(textFrame(0, "line " + std::to_string(i))));
        ASSERT_EQ(bob->readUntil(MessageId::TextMessage),
                  textFrame(1, "line " + std::to_string(i)));
        std::this_thread::sleep_for(milliseconds(20));
    }
    stop = true;
    for (std::thread& attacker : attackers)
        attacker.join();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_GT(cycles.load(), 200) << "the churn was too slow to show the limit";
    bob->close();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 2 disconnected"));

    // Each address wrote at most its share per window and a summary counts the rest.
    for (int host = 2; host <= 5; ++host)
        ASSERT_TRUE(log.waitForPart(LogStream::Output, "lines about connections from 127.0.0." +
                                                           std::to_string(host) +
                                                           " in the last second."))
            << host;
    // Copied only after the waits above, so that it holds a summary for each address.
    const std::vector<std::string> lines = log.lines(LogStream::Output);
    // Dropping the fraction and adding two allows for windows that are only partly over: 1.4 s
    // gives 3 windows, hence at most 3 shares of accepted lines per address.
    const int windows = static_cast<int>(seconds) + 2;
    for (int host = 2; host <= 5; ++host) {
        const std::string address = "127\\.0\\.0\\." + std::to_string(host);
        const int accepted =
            countMatching(lines, std::regex("^Accepted connection from " + address + ":"));
        EXPECT_LE(accepted, windows * kConnectionLinesPerWindow) << host;
        EXPECT_GE(countMatching(lines, std::regex("^Left out [0-9]+ lines about connections from " +
                                                  address + " in the last second\\.$")),
                  1)
            << host;
    }
    // Everything about the players is there: their chat, and Bob's departure.
    for (int i = 0; i < kChats; ++i)
        EXPECT_EQ(log.count(LogStream::Output, "Ann: line " + std::to_string(i)), 1) << i;
    EXPECT_EQ(log.count(LogStream::Output, "Player \"Bob\" connected."), 1);
    EXPECT_LT(lines.size(), static_cast<std::size_t>(cycles.load()))
        << "far fewer lines than connections";
}

} // namespace
} // namespace fbz::test
