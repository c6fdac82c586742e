// Soak: fbzds under a crowd for a minute (FBZ_SOAK_SECONDS). 63 players send a ScoreReport
// 20 times a second and watch the others' play, 20 connections send random garbage and
// reconnect when dropped, 20 players watch play but never read. The players must keep
// receiving relays, the server must survive and answer its console; CPU use and relay
// latency are printed.
#include "net/messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <thread>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 63;
constexpr int kGarbage = 20;
constexpr int kNonReaders = 20;
constexpr auto kReportInterval = std::chrono::milliseconds(50);

// Reports carry this value as their score. Sender and receiver are the same process, so the
// difference between two readings is a latency.
double nowMicros()
{
    return std::chrono::duration<double, std::micro>(Clock::now().time_since_epoch()).count();
}

// CPU seconds (user + system) a process has used, from /proc.
double cpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The program name stands in brackets and may itself hold spaces or brackets, so counting
    // starts after the last one.
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0.0;
    std::istringstream fields(text.substr(close + 2));
    std::string skip;
    // The rest begins with field 3, the state. Skipping 11 fields passes 3 to 13 and leaves user
    // time (14) and system time (15) in clock ticks: 250 ticks at 100 a second are 2.5 seconds.
    for (int i = 0; i < 11; ++i)
        fields >> skip;
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// One player that reads. The buffer keeps a frame whose end has not arrived yet, and lastReceived
// feeds the starvation check at the end.
struct Player {
    std::unique_ptr<TestClient> client;
    std::uint8_t id = 0;
    long received = 0;
    Clock::time_point lastReceived{};
    Bytes buffer;
};

// A single thread plays the whole crowd: each pass sends what is due, polls the players for at
// most 5 ms and parses what came in. A call that blocks in the loop would hold up all the clients
// together.
TEST(Soak, CrowdOfPlayersGarbageAndNonReaders)
{
    const char* configured = std::getenv("FBZ_SOAK_SECONDS");
    // Must come out positive: atoi turns text without a number into 0, the loop then never runs
    // and the check for received relays fails.
    const int seconds = configured ? std::atoi(configured) : 60;
    const std::uint16_t port = freePort();
    const std::string logFile = "soak_fbzds.log";
    ChildProcess fbzds(builtProgram("dedicated/fbzds"),
                       {"-onlylan", "-maxplayers", "200", "-port", std::to_string(port)}, logFile);
    ASSERT_TRUE(fbzds.running());
    // The log goes to a file, so wait for the listener by connecting.
    std::unique_ptr<TestClient> probe;
    // 200 attempts with pauses of 100 ms give the server about 20 seconds to come up.
    for (int attempt = 0; attempt < 200; ++attempt) {
        probe = std::make_unique<TestClient>(port);
        if (probe->connected())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ASSERT_TRUE(probe->connected());
    probe.reset();

    std::vector<Player> players(kPlayers);
    for (Player& player : players) {
        player.client = std::make_unique<TestClient>(port);
        player.id = player.client->login("Player");
        ASSERT_NE(player.id, 0);
        ASSERT_TRUE(player.client->send(byteFrame(player.id, MessageId::WatchPlay, 1)));
        // Set only after the login; from here on a read without data must return at once.
        setNonBlocking(player.client->socket(), true);
    }
    std::vector<std::unique_ptr<TestClient>> nonReaders;
    for (int i = 0; i < kNonReaders; ++i) {
        nonReaders.push_back(std::make_unique<TestClient>(port, 2048));
        ASSERT_TRUE(nonReaders.back()->send(versionFrame("Sleeper")));
        ASSERT_TRUE(nonReaders.back()->send(byteFrame(0, MessageId::WatchPlay, 1)));
    }
    // These start as null pointers, so the first round opens all the connections and
    // garbageConnections includes them.
    std::vector<std::unique_ptr<TestClient>> garbage(kGarbage);
    std::mt19937 random(2026);

    std::vector<float> latencies;
    // Room for every possible relay, so that growing the vector does not stall the loop and
    // distort the latencies: 60 seconds need 60 * 63 * 62 * 20 = 4687200 entries.
    latencies.reserve(static_cast<std::size_t>(seconds) * kPlayers * (kPlayers - 1) * 20);
    std::vector<pollfd> watched(kPlayers);
    long sent = 0;
    long garbageConnections = 0;
    const double cpuBefore = cpuSeconds(fbzds.pid());
    const Clock::time_point start = Clock::now();
    const Clock::time_point end = start + std::chrono::seconds(seconds);
    Clock::time_point nextReport = start;
    while (Clock::now() < end) {
        if (Clock::now() >= nextReport) {
            // Counted from the due time and not from now, which keeps the average at 20 a second:
            // after a late pass, the next passes send the missed rounds one by one.
            nextReport += kReportInterval;
            for (Player& player : players) {
                player.client->send(
                    scoreFrame(player.id, MessageId::ScoreReport, nowMicros(), 1, 1));
                ++sent;
            }
            for (std::unique_ptr<TestClient>& connection : garbage) {
                if (!connection || !connection->connected() || connection->waitClosed(0)) {
                    connection = std::make_unique<TestClient>(port);
                    setNonBlocking(connection->socket(), true);
                    ++garbageConnections;
                }
                Bytes bytes(1 + random() % 600);
                for (std::uint8_t& byte : bytes)
                    byte = static_cast<std::uint8_t>(random());
                sendSocket(connection->socket(), bytes.data(), static_cast<int>(bytes.size()));
            }
        }
        for (std::size_t i = 0; i < players.size(); ++i)
            watched[i] = {players[i].client->socket(), POLLIN, 0};
        ::poll(watched.data(), watched.size(), 5);
        for (std::size_t i = 0; i < players.size(); ++i) {
            if (!(watched[i].revents & POLLIN))
                continue;
            Player& player = players[i];
            std::uint8_t chunk[16384];
            const int got = recvSocket(player.client->socket(), chunk, sizeof chunk);
            // 0 means that the server closed the connection. A negative result, such as no data
            // after all, only ends this player's turn.
            ASSERT_NE(got, 0) << "player " << int(player.id) << " was dropped";
            if (got < 0)
                continue;
            player.buffer.insert(player.buffer.end(), chunk, chunk + got);
            std::size_t offset = 0;
            // Taken once per chunk after the read, so the time a frame waited in this test's own
            // socket counts as latency too.
            const double now = nowMicros();
            // A frame is one byte followed by messageSize(id) bytes, the first of which is the id.
            // The length is therefore known from two bytes on: a message size of 9 makes a frame
            // of 10.
            while (player.buffer.size() - offset >= 2) {
                const std::uint8_t id = player.buffer[offset + 1];
                ASSERT_LE(id, kServerHighestMessageId);
                const std::size_t length = 1 + static_cast<std::size_t>(messageSize(id));
                if (player.buffer.size() - offset < length)
                    break;
                if (id == static_cast<std::uint8_t>(MessageId::ScoreReport)) {
                    ++player.received;
                    player.lastReceived = Clock::now();
                    const double sentAt = readScore(player.buffer.data() + offset + 1).score;
                    latencies.push_back(static_cast<float>(now - sentAt));
                }
                offset += length;
            }
            // Whole frames go; a started one stays for the next read.
            player.buffer.erase(player.buffer.begin(),
                                player.buffer.begin() + static_cast<long>(offset));
        }
    }
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    // Read before the server is told to exit, since /proc loses its entry once it has ended and
    // been waited for.
    const double cpu = cpuSeconds(fbzds.pid()) - cpuBefore;

    // The server still answers its console and ends cleanly.
    ASSERT_TRUE(fbzds.writeInput("exit\n"));
    EXPECT_EQ(fbzds.waitForExit(60000), 0);

    std::sort(latencies.begin(), latencies.end());
    // Needs the sorted list and rounds the index down: with 101 entries, 0.5 gives index 50.
    auto percentile = [&](double p) {
        return latencies.empty() ? 0.0
                                 : latencies[static_cast<std::size_t>(p * (latencies.size() - 1))];
    };
    long fewest = players.front().received;
    long total = 0;
    for (const Player& player : players) {
        fewest = std::min(fewest, player.received);
        total += player.received;
    }
    // A report can reach everyone but its sender: 75600 reports in 60 seconds are 1200 from each
    // player, so one player can receive 1200 * 62 = 74400.
    const double expectedEach = static_cast<double>(sent) / kPlayers * (kPlayers - 1);
    std::printf("soak: %.1f s, %ld reports sent, %ld relays received (%.1f%% of %ld possible), "
                "fewest for one player %ld\n",
                wall, sent, total, 100.0 * total / (expectedEach * kPlayers),
                static_cast<long>(expectedEach * kPlayers), fewest);
    std::printf("soak: %ld garbage connections\n", garbageConnections);
    std::printf("soak: fbzds CPU %.1f%% of one core\n", 100.0 * cpu / wall);
    std::printf("soak: relay latency p50 %.0f us, p99 %.0f us, max %.0f us\n", percentile(0.5),
                percentile(0.99), latencies.empty() ? 0.0 : latencies.back());
    // Every player kept receiving relays to the end. How many arrive depends on how fast this
    // test can read on a loaded machine (under sanitizers), so only that is required.
    const Clock::time_point lastWindow =
        start + std::chrono::seconds(seconds > 10 ? seconds - 5 : 0);
    // In a run of 60 seconds the last relay must have come at 55 seconds or later; a run of up to
    // 10 seconds asks only for one relay at any time.
    for (const Player& player : players) {
        EXPECT_GT(player.received, 0) << int(player.id);
        EXPECT_GE(player.lastReceived, lastWindow) << "player " << int(player.id) << " starved";
    }
    // Complete by now, as the server has ended. The count is only printed and fails nothing.
    std::ifstream log(logFile);
    long dropLines = 0;
    for (std::string line; std::getline(log, line);)
        dropLines += line == "Send buffer to small, packet was dropped." ? 1 : 0;
    std::printf("soak: %ld dropped-frame log lines\n", dropLines);
    if (!::testing::Test::HasFailure())
        std::remove(logFile.c_str());
}

} // namespace
} // namespace fbz::test
