// The game server under connections that never log in and under connection churn, run in a
// child process so its CPU time is its own. An attacker on 127.0.0.1 holds 300 silent
// connections open and reopens each one the server closes: for 5 s alone (the server's log
// lines a second and its CPU use), then while a player on 127.0.0.2 logs in 50 times (the
// time to its VersionReply, median and maximum). Then 2,000 connect/close cycles from
// 127.0.0.1: cycles a second, log lines a second and the server's CPU use. Then every place
// for waiting connections held by idle ones (8 from 1 address, 8 each from 4, 1 each from
// 32) on a server with fbzds's default 4 places: how the player's 50 logins are answered and
// how soon. Last, a minute of connect/close churn from 4 addresses (127.0.0.1 to 127.0.0.4):
// the bytes the server's log grows by in that minute.
//
//   build/<dir>/bench/server/server_bench   (writes server_bench.log in the current folder)

#include "bench/server/bench_process.h"
#include "server/game_server.h"
#include "tests/server/flood/silent_flood.h"
#include "tests/support/child_process.h"
#include "tests/support/test_client.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kAttacker = 0x7F000001u;
constexpr std::uint32_t kPlayer = 0x7F000002u;
constexpr int kSilentConnections = 300;
constexpr auto kFloodAlone = std::chrono::seconds(5);
constexpr int kPlayerLogins = 50;
constexpr auto kBetweenLogins = std::chrono::milliseconds(50);
constexpr int kChurnCycles = 2000;
// Room for the attacker's waiting connections and the player.
constexpr int kMaxPlayers = 16;
// fbzds's default.
constexpr int kDefaultMaxPlayers = 4;
// The idle connections of capsFull come from 127.0.0.10 upward.
constexpr std::uint32_t kFirstIdleAddress = 0x7F00000Au;
constexpr auto kIdleSettle = std::chrono::milliseconds(500);
constexpr int kReplyWaitMs = 2000;
constexpr int kChurnAddresses = 4;
constexpr auto kChurnLogTime = std::chrono::seconds(60);
const char kLogFile[] = "server_bench.log";

// A game server in the child process, logging to kLogFile, until its pipe ends.
void serveLogged(std::uint16_t port, int stopFd, int maxPlayers = kMaxPlayers)
{
    std::freopen(kLogFile, "w", stdout);
    ::dup2(::fileno(stdout), STDERR_FILENO);
    fbz::GameServer server("bench", port, maxPlayers, true);
    server.start(true);
    fbz::bench::waitForStop(stopFd);
    server.stop();
}

long logBytes()
{
    std::ifstream log(kLogFile, std::ios::binary | std::ios::ate);
    return static_cast<long>(log.tellg());
}

long logLines()
{
    std::ifstream log(kLogFile);
    long lines = 0;
    for (std::string line; std::getline(log, line);)
        ++lines;
    return lines;
}

void waitListening(std::uint16_t port)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        fbz::test::TestClient probe(port, 0, kPlayer);
        if (probe.connected())
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

double ms(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

void silentFlood(benchmark::State& state)
{
    rlimit files{};
    ::getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
    const std::uint16_t port = fbz::test::freePort();
    fbz::bench::BenchProcess server([port](int stopFd) { serveLogged(port, stopFd); });
    waitListening(port);

    for (auto _ : state) {
        // First the flood alone: what it costs the server and its log.
        const long linesBefore = logLines();
        const double cpuBefore = server.cpuSeconds();
        const Clock::time_point start = Clock::now();
        fbz::test::SilentFlood flood(port, kAttacker, kSilentConnections);
        std::this_thread::sleep_for(kFloodAlone);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = server.cpuSeconds() - cpuBefore;
        const long lines = logLines() - linesBefore;
        const long connections = flood.connectionsMade();

        // Then a player logging in again and again while the flood goes on.
        std::vector<double> waits;
        for (int i = 0; i < kPlayerLogins; ++i) {
            const Clock::time_point connectAt = Clock::now();
            fbz::test::TestClient player(port, 0, kPlayer);
            if (player.login("Player") == 0)
                state.SkipWithError("a player got no VersionReply");
            waits.push_back(ms(Clock::now() - connectAt));
            std::this_thread::sleep_for(kBetweenLogins);
        }
        flood.stop();
        std::sort(waits.begin(), waits.end());
        state.counters["replyMsP50"] = waits[waits.size() / 2];
        state.counters["replyMsMax"] = waits.back();
        state.counters["floodConnectionsPerS"] = static_cast<double>(connections) / seconds;
        state.counters["logLinesPerS"] = static_cast<double>(lines) / seconds;
        state.counters["serverCpuPercent"] = 100.0 * cpu / seconds;
    }
}

void connectionChurn(benchmark::State& state)
{
    const std::uint16_t port = fbz::test::freePort();
    fbz::bench::BenchProcess server([port](int stopFd) { serveLogged(port, stopFd); });
    waitListening(port);

    for (auto _ : state) {
        const long linesBefore = logLines();
        const double cpuBefore = server.cpuSeconds();
        const Clock::time_point start = Clock::now();
        for (int cycle = 0; cycle < kChurnCycles; ++cycle) {
            fbz::test::TestClient passing(port, 0, kAttacker);
            if (!passing.connected())
                state.SkipWithError("a churn connection failed");
        }
        // The churn is over for the server once a player after it has logged in; its id is
        // the lowest free one, 1 when every churn connection has left.
        fbz::test::TestClient player(port, 0, kPlayer);
        const int playerId = player.login("Player");
        if (playerId == 0)
            state.SkipWithError("the player got no VersionReply");
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const double cpu = server.cpuSeconds() - cpuBefore;
        state.counters["cyclesPerS"] = kChurnCycles / seconds;
        state.counters["playerId"] = playerId;
        state.counters["logLinesPerS"] = static_cast<double>(logLines() - linesBefore) / seconds;
        state.counters["serverCpuPercent"] = 100.0 * cpu / seconds;
        state.counters["serverCpuUsPerCycle"] = 1e6 * cpu / kChurnCycles;
    }
}

void capsFull(benchmark::State& state)
{
    const int addresses = static_cast<int>(state.range(0));
    const int perAddress = std::min(fbz::kMaxWaitingPerAddress, fbz::kMaxWaitingTotal / addresses);
    const std::uint16_t port = fbz::test::freePort();
    fbz::bench::BenchProcess server(
        [port](int stopFd) { serveLogged(port, stopFd, kDefaultMaxPlayers); });
    waitListening(port);

    for (auto _ : state) {
        std::vector<std::unique_ptr<fbz::test::SilentFlood>> idle;
        for (int i = 0; i < addresses; ++i)
            idle.push_back(std::make_unique<fbz::test::SilentFlood>(
                port, kFirstIdleAddress + static_cast<std::uint32_t>(i), perAddress));
        std::this_thread::sleep_for(kIdleSettle);

        int accepted = 0;
        int full = 0;
        int unanswered = 0;
        std::vector<double> waits;
        for (int i = 0; i < kPlayerLogins; ++i) {
            const Clock::time_point connectAt = Clock::now();
            fbz::test::TestClient player(port, 0, kPlayer);
            player.send(fbz::test::versionFrame("Player"));
            const fbz::test::Bytes reply =
                player.readUntil(fbz::MessageId::VersionReply, kReplyWaitMs);
            if (reply.empty()) {
                ++unanswered;
                continue;
            }
            waits.push_back(ms(Clock::now() - connectAt));
            const bool wasAccepted = fbz::readVersionReply(reply.data() + 1).result ==
                                     static_cast<std::uint8_t>(fbz::LoginResult::Accepted);
            (wasAccepted ? accepted : full) += 1;
            std::this_thread::sleep_for(kBetweenLogins);
        }
        for (auto& flood : idle)
            flood->stop();
        std::sort(waits.begin(), waits.end());
        state.counters["accepted"] = accepted;
        state.counters["refusedFull"] = full;
        state.counters["unanswered"] = unanswered;
        state.counters["replyMsP50"] = waits.empty() ? -1 : waits[waits.size() / 2];
        state.counters["replyMsMax"] = waits.empty() ? -1 : waits.back();
    }
}

void churnLog(benchmark::State& state)
{
    const std::uint16_t port = fbz::test::freePort();
    fbz::bench::BenchProcess server([port](int stopFd) { serveLogged(port, stopFd); });
    waitListening(port);

    for (auto _ : state) {
        const long bytesBefore = logBytes();
        const long linesBefore = logLines();
        std::atomic<bool> stop{false};
        std::atomic<long> cycles{0};
        std::vector<std::thread> churners;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kChurnAddresses; ++i)
            churners.emplace_back([&, i] {
                const std::uint32_t from = kAttacker + static_cast<std::uint32_t>(i);
                while (!stop) {
                    fbz::test::TestClient passing(port, 0, from);
                    ++cycles;
                }
            });
        std::this_thread::sleep_for(kChurnLogTime);
        stop = true;
        for (std::thread& churner : churners)
            churner.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        // The last summaries come a second after the churn.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const double minutes = seconds / 60.0;
        state.counters["cyclesPerS"] = static_cast<double>(cycles) / seconds;
        state.counters["logBytesPerMinute"] =
            static_cast<double>(logBytes() - bytesBefore) / minutes;
        state.counters["logLinesPerMinute"] =
            static_cast<double>(logLines() - linesBefore) / minutes;
    }
}

} // namespace

BENCHMARK(silentFlood)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(connectionChurn)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(capsFull)
    ->Arg(1)
    ->Arg(4)
    ->Arg(32)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(churnLog)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK_MAIN();
