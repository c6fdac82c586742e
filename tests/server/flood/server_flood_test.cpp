// Connections that never log in, log in slowly, or come and go in masses: players from other
// addresses must still log in, chat and get their ids. The attacker connects from 127.0.0.1,
// the players from 127.0.0.2 and 127.0.0.3.
#include "server/login_gate.h"
#include "tests/server/flood/silent_flood.h"
#include "tests/server/server_fixture.h"

#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <regex>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

const std::uint32_t kAttacker = loopbackHost(1);
const std::uint32_t kFirstPlayer = loopbackHost(2);
const std::uint32_t kSecondPlayer = loopbackHost(3);
constexpr int kSilentConnections = 300;
constexpr int kChurnCycles = 2000;
// The server's capacity check counts connections that have not logged in, and the attacker
// may hold a full address share of them: room for those and the two players.
constexpr int kRoomyServer = kMaxWaitingPerAddress + 8;
constexpr auto kVersionReplyLimit = std::chrono::seconds(1);
constexpr auto kFloodTime = std::chrono::seconds(3);
// How late the server may close a silent connection on a loaded machine.
constexpr auto kDeadlineMargin = std::chrono::seconds(5);

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

class FloodTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        // The attacker's sockets and the server's ends of them live in this one process.
        rlimit files{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
        const rlim_t wanted = 4 * kSilentConnections;
        if (files.rlim_cur < wanted) {
            files.rlim_cur = std::min(wanted, files.rlim_max);
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
        }
    }

    std::size_t logLines()
    {
        return log.lines(LogStream::Output).size() + log.lines(LogStream::Error).size();
    }

    struct Joined {
        std::unique_ptr<TestClient> client;
        std::uint8_t id = 0;
        Clock::duration untilReply{};
    };

    // Logs in and reads the welcome, timing the wait from connect to the VersionReply.
    Joined timedJoin(const std::string& name, std::uint32_t from,
                     const std::vector<TestClient*>& members = {})
    {
        Joined joined;
        const Clock::time_point start = Clock::now();
        joined.client = connect(0, from);
        EXPECT_TRUE(joined.client->send(versionFrame(name)));
        const Bytes reply = joined.client->readUntil(MessageId::VersionReply);
        joined.untilReply = Clock::now() - start;
        EXPECT_FALSE(reply.empty()) << name << " got no VersionReply";
        if (reply.empty())
            return joined;
        EXPECT_EQ(reply[71], static_cast<std::uint8_t>(LoginResult::Accepted)) << name;
        joined.id = reply[70];
        EXPECT_FALSE(joined.client->readUntil(MessageId::GameMode).empty())
            << name << " not welcomed";
        for (TestClient* member : members)
            EXPECT_FALSE(member->readUntil(MessageId::PlayerInfo).empty());
        return joined;
    }
};

TEST_F(FloodTest, PlayersLogInAndChatWhileThreeHundredSilentConnectionsAreHeldOpen)
{
    startServer(kRoomyServer);
    const std::size_t linesBefore = logLines();
    const Clock::time_point floodStart = Clock::now();
    SilentFlood flood(port, kAttacker, kSilentConnections);
    ASSERT_TRUE(flood.allOpened());

    Joined ann = timedJoin("Ann", kFirstPlayer);
    Joined bob = timedJoin("Bob", kSecondPlayer, {ann.client.get()});
    EXPECT_LE(ann.untilReply, kVersionReplyLimit);
    EXPECT_LE(bob.untilReply, kVersionReplyLimit);
    ASSERT_NE(bob.id, 0);
    ASSERT_TRUE(bob.client->send(textFrame(bob.id, "anyone here?")));
    EXPECT_EQ(ann.client->readUntil(MessageId::TextMessage), textFrame(bob.id, "anyone here?"));

    // The attacker goes on opening again whatever the server closes for a while.
    std::this_thread::sleep_until(floodStart + kFloodTime);
    EXPECT_TRUE(flood.allOpened());
    const double seconds = secondsSince(floodStart);
    const std::size_t lines = logLines() - linesBefore;
    flood.stop();
    std::printf("flood: %ld connections in %.2f s; VersionReply after %.1f ms and %.1f ms; "
                "%zu log lines (%.1f a second)\n",
                flood.connectionsMade(), seconds,
                std::chrono::duration<double, std::milli>(ann.untilReply).count(),
                std::chrono::duration<double, std::milli>(bob.untilReply).count(), lines,
                static_cast<double>(lines) / seconds);

    // The attacker's share waits and every other connection of it is refused; the lines about
    // its connections are a window's share a second and a summary of the rest, whatever the
    // number of connections.
    const std::regex refusal("Too many connections from 127\\.0\\.0\\.1 have not logged in yet, "
                             "connection on socket [0-9]+ closed\\.");
    int refusals = 0;
    for (const std::string& line : log.lines(LogStream::Error))
        refusals += std::regex_match(line, refusal) ? 1 : 0;
    EXPECT_GE(refusals, 1);
    EXPECT_TRUE(log.waitForPart(LogStream::Error,
                                "lines about connections from 127.0.0.1 in the last second."));
    const std::size_t windows = 2 + static_cast<std::size_t>(seconds);
    const std::size_t summariesPerWindow = 2;
    // Each player: accepted, client count, id, connected; and Bob's chat line.
    const std::size_t playerLines = 2 * 4 + 1;
    EXPECT_LE(lines, windows * (kConnectionLinesPerWindow + summariesPerWindow) + playerLines);
}

TEST_F(FloodTest, SilentConnectionIsClosedAfterTheDeadlineAndItsIdGoesToTheNextPlayer)
{
    startServer();
    auto ann = join("Ann", {}, kFirstPlayer);
    const Clock::time_point start = Clock::now();
    auto silent = connect(0, kAttacker);
    waitAccepted(2);
    ASSERT_TRUE(silent->waitClosed(
        static_cast<int>(std::chrono::milliseconds(kLoginDeadline + kDeadlineMargin).count())));
    const Clock::duration open = Clock::now() - start;
    std::printf("deadline: silent connection closed after %.3f s\n",
                std::chrono::duration<double>(open).count());
    EXPECT_GE(open, kLoginDeadline);
    EXPECT_LE(open, kLoginDeadline + kDeadlineMargin);

    const std::regex line("Socket [0-9]+ did not log in within 10 seconds\\. Shutting down\\.");
    const std::vector<std::string> errors = log.lines(LogStream::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(std::regex_match(errors[0], line)) << errors[0];
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Client ID 2 disconnected"));
    // Ann, logged in for longer than the deadline, stays; she never heard of the silent
    // connection, so her next frame is about Bob, who takes its id.
    auto bob = connect(0, kSecondPlayer);
    EXPECT_EQ(bob->login("Bob"), 2);
    const Bytes next = ann->readFrame();
    ASSERT_EQ(next.size(), 74u);
    EXPECT_EQ(next[1], static_cast<std::uint8_t>(MessageId::PlayerInfo));
}

TEST_F(FloodTest, VersionSentByteByByteOverFiveSecondsStillLogsIn)
{
    startServer();
    auto slow = connect(0, kFirstPlayer);
    const Bytes version = versionFrame("Slowpoke");
    const auto pause = std::chrono::milliseconds(5000) / static_cast<int>(version.size());
    for (std::uint8_t byte : version) {
        ASSERT_TRUE(slow->send({byte}));
        std::this_thread::sleep_for(pause);
    }
    const Bytes reply = slow->readUntil(MessageId::VersionReply);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[71], static_cast<std::uint8_t>(LoginResult::Accepted));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Player \"Slowpoke\" connected."));
    EXPECT_TRUE(log.lines(LogStream::Error).empty());
}

TEST_F(FloodTest, ChurnOfShortConnectionsNeitherStallsPlayersNorUsesUpIds)
{
    startServer();
    auto ann = join("Ann", {}, kFirstPlayer);
    auto cy = join("Cy", {ann.get()}, kFirstPlayer);
    const Clock::time_point start = Clock::now();
    const std::size_t linesBefore = logLines();
    constexpr int kChatEvery = 250;
    for (int cycle = 0; cycle < kChurnCycles; ++cycle) {
        TestClient passing(port, 0, kAttacker);
        ASSERT_TRUE(passing.connected()) << cycle;
        if (cycle % kChatEvery == 0) {
            const std::string text = "still here " + std::to_string(cycle);
            ASSERT_TRUE(ann->send(textFrame(1, text)));
            ASSERT_EQ(cy->readUntil(MessageId::TextMessage), textFrame(1, text)) << cycle;
        }
    }
    // The churn is over once only the two players are left.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (server->players().size() != 2 && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    ASSERT_EQ(server->players().size(), 2u);
    const double seconds = secondsSince(start);
    std::printf("churn: %d connections in %.2f s, %zu log lines (%zu on the error stream)\n",
                kChurnCycles, seconds, logLines() - linesBefore,
                log.lines(LogStream::Error).size());

    auto bob = connect(0, kSecondPlayer);
    EXPECT_EQ(bob->login("Bob"), 3) << "the churn's ids were all given back";
}

} // namespace
} // namespace fbz::test
