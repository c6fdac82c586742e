// The game server relaying in-song messages, beside a minimal relay under the same load in
// the same run. 63 logged-in players who all watch the song each send ScoreReports at a
// steady rate (20 and 60 a second); each report carries its send time, so every receiver
// measures its latency. A burst sends one report from every player at the same moment. Each
// relay runs in a child process, so its CPU time (from /proc) is its own; the load generator
// is one epoll thread with non-blocking sockets.
//
//   build/<dir>/bench/server/relay_bench
//
// Counters: game server (server_*) and minimal relay (minimal_*) latency p50/p99/max in ms,
// frames lost, CPU in percent of one core, and the ratios server / minimal.

#include "bench/server/bench_process.h"
#include "net/protocol.h"
#include "platform/socket/socket.h"
#include "server/game_server.h"
#include "tests/support/child_process.h"
#include "tests/support/test_client.h"

#include <benchmark/benchmark.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
using fbz::MessageId;

constexpr int kPlayers = 63;
// The bytes before it begin with the sender byte and the message kind; the score is an eight-byte
// double, so it fills bytes 14 to 21.
constexpr int kReportOffset = 14;       // the score field: the send time
constexpr int kReportSenderOffset = 22; // the hits field: the sending player's index
constexpr auto kSettle = std::chrono::milliseconds(300);
constexpr auto kDrain = std::chrono::seconds(1);
constexpr int kMaxEvents = 128;
// The minimal relay indexes its buffers directly by descriptor, so every descriptor it handles
// must stay below this.
constexpr std::size_t kMaxDescriptors = 1024;

// Seconds on the monotonic clock, so a change of the wall time cannot distort a latency. The load
// generator both stamps and receives the reports, so the two readings come from the same clock.
double now()
{
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

void serveGameServer(std::uint16_t port, int stopFd)
{
    fbz::test::QuietLog log;
    fbz::GameServer server("bench", port, kPlayers, true, log);
    server.start(true);
    fbz::bench::waitForStop(stopFd);
    server.stop();
}

// The least a relay does: accept, answer a login with the end of a welcome, and queue every
// other frame for every other connection with the sender byte set; after each wake-up every
// queue goes out in one send, and what the socket does not take waits for the next one.
void serveMinimalRelay(std::uint16_t port, int stopFd)
{
    const int listener = fbz::createTcpSocket();
    fbz::allowAddressReuse(listener);
    fbz::bindSocket(listener, {0, port});
    fbz::listenSocket(listener);
    const int poll = ::epoll_create1(0);
    epoll_event event{EPOLLIN, {}};
    // The descriptor stored here is what the loop gets back with a wake-up, and how it tells the
    // listener, the stop signal and the players apart.
    event.data.fd = listener;
    ::epoll_ctl(poll, EPOLL_CTL_ADD, listener, &event);
    event.data.fd = stopFd;
    ::epoll_ctl(poll, EPOLL_CTL_ADD, stopFd, &event);
    std::vector<int> peers;
    // One input and one output buffer per descriptor: input holds the start of a frame whose rest
    // has not arrived, output holds what the socket has not taken yet.
    std::vector<std::vector<std::uint8_t>> in(kMaxDescriptors), out(kMaxDescriptors);
    epoll_event events[kMaxEvents];
    for (;;) {
        const int count = ::epoll_wait(poll, events, kMaxEvents, -1);
        for (int e = 0; e < count; ++e) {
            const int fd = events[e].data.fd;
            if (fd == stopFd)
                return;
            if (fd == listener) {
                // Non-blocking, so that a player with a full socket cannot hold up the sends to
                // the others.
                const int peer = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
                fbz::setNoDelay(peer);
                event.data.fd = peer;
                ::epoll_ctl(poll, EPOLL_CTL_ADD, peer, &event);
                peers.push_back(peer);
                continue;
            }
            std::uint8_t buffer[fbz::kRecvBufferSize];
            // One read per wake-up is enough: epoll is level-triggered here, so bytes left in the
            // socket wake the loop again.
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0)
                continue;
            std::vector<std::uint8_t>& bytes = in[static_cast<std::size_t>(fd)];
            bytes.insert(bytes.end(), buffer, buffer + got);
            std::size_t at = 0;
            // A frame is handled only when its two header bytes and its full size have arrived.
            // The kind is checked against the known count before frameSize is asked about it.
            while (at + 2 <= bytes.size() && bytes[at + 1] < fbz::kMessageKindCount &&
                   at + fbz::frameSize(static_cast<MessageId>(bytes[at + 1])) <= bytes.size()) {
                const auto size = static_cast<std::ptrdiff_t>(
                    fbz::frameSize(static_cast<MessageId>(bytes[at + 1])));
                // The descriptor stands in for a player number, so no table of players is needed.
                bytes[at] = static_cast<std::uint8_t>(fd);
                // This iterator stays valid through the copies below, because they grow only the
                // output queues and never the input buffer it points into.
                const auto frame = bytes.begin() + static_cast<std::ptrdiff_t>(at);
                // A login is answered to its sender alone, with the GameMode frame that the
                // LoadGenerator constructor waits for before it connects the next player.
                if (bytes[at + 1] == static_cast<std::uint8_t>(MessageId::Version)) {
                    const fbz::test::Bytes welcome = fbz::test::intFrame(0, MessageId::GameMode, 0);
                    std::vector<std::uint8_t>& queue = out[static_cast<std::size_t>(fd)];
                    queue.insert(queue.end(), welcome.begin(), welcome.end());
                } else {
                    for (int peer : peers)
                        if (peer != fd)
                            out[static_cast<std::size_t>(peer)].insert(
                                out[static_cast<std::size_t>(peer)].end(), frame, frame + size);
                }
                at += static_cast<std::size_t>(size);
            }
            // Whole frames are removed together after the loop, which leaves only an incomplete
            // one at the front for the next read to extend.
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
        }
        // Sending after all events of the wake-up lets frames from several senders leave for one
        // receiver in a single call.
        for (int peer : peers) {
            std::vector<std::uint8_t>& queue = out[static_cast<std::size_t>(peer)];
            if (queue.empty())
                continue;
            const ssize_t sent = ::send(peer, queue.data(), queue.size(), MSG_NOSIGNAL);
            if (sent > 0)
                queue.erase(queue.begin(), queue.begin() + sent);
        }
    }
}

struct Player {
    int socket = -1;
    // Bytes read but not yet parsed; between reads this is at most the beginning of a frame.
    std::vector<std::uint8_t> received;
};

struct LoadResult {
    std::vector<double> latencies; // seconds
    // Counts reports sent, whereas received counts their copies over all receivers: 63 reports
    // relayed in full give 63 * 62 = 3906 received.
    long sent = 0;
    long received = 0;
};

// 63 players on one epoll thread.
class LoadGenerator
{
  public:
    // Logs the players in over blocking sockets, then has them all watch and switches them to
    // non-blocking for the measurement. If any login fails it stops early, and ready() tells the
    // caller.
    explicit LoadGenerator(std::uint16_t port) : poll_(::epoll_create1(0))
    {
        // One at a time: the server admits only a few connections that have not logged in.
        for (int i = 0; i < kPlayers; ++i) {
            fbz::test::TestClient* client = new fbz::test::TestClient(port);
            if (!client->connected() ||
                !client->send(fbz::test::versionFrame("P" + std::to_string(i))) ||
                client->readUntil(MessageId::GameMode).empty()) {
                delete client;
                return;
            }
            clients_.emplace_back(client);
        }
        // Starts only once everyone is logged in, so that the frames caused by WatchPlay do not
        // mix with a login still waiting for its answer.
        for (std::size_t i = 0; i < clients_.size(); ++i) {
            const int socket = clients_[i]->socket();
            fbz::setNoDelay(socket);
            clients_[i]->send(fbz::test::byteFrame(0, MessageId::WatchPlay, 1));
            fbz::setNonBlocking(socket, true);
            epoll_event event{EPOLLIN, {}};
            // The index, not the descriptor, is stored, because readPlayer needs it for both
            // clients_ and players_.
            event.data.u32 = static_cast<std::uint32_t>(i);
            ::epoll_ctl(poll_, EPOLL_CTL_ADD, socket, &event);
        }
        // Must come before the first drain, since readPlayer indexes players_.
        players_.resize(clients_.size());
        std::this_thread::sleep_for(kSettle);
        // With no result given, what is left of the login and watch messages is read and dropped,
        // so it cannot count towards a measurement.
        drainFor(kSettle, nullptr);
    }
    ~LoadGenerator() { ::close(poll_); }

    bool ready() const { return clients_.size() == kPlayers; }

    // Every player sends `rate` reports a second for `seconds`, spread evenly.
    LoadResult steady(double rate, double seconds)
    {
        LoadResult result;
        const double start = now();
        // Time between two reports of the whole group: at 20 a second, 1 / (20 * 63) is about 0.79
        // ms.
        const double step = 1.0 / (rate * kPlayers);
        long next = 0;
        // The cast comes before the multiplication, so every player sends the same number: 10
        // seconds at 20 a second give 200 each, 12600 in all.
        const long total = static_cast<long>(seconds * rate) * kPlayers;
        while (next < total) {
            // Counted from the start and not from the previous report, so a delay does not add up;
            // reports that are overdue go out back to back until the schedule is met.
            const double due = start + static_cast<double>(next) * step;
            const double wait = due - now();
            if (wait > 0) {
                // This may return before the report is due, so the loop works out the wait again
                // instead of sending straight away.
                receiveFor(wait, &result);
                continue;
            }
            sendReport(static_cast<int>(next % kPlayers), result);
            ++next;
        }
        drainFor(kDrain, &result);
        return result;
    }

    // One report from every player at the same moment.
    LoadResult burst()
    {
        LoadResult result;
        for (int i = 0; i < kPlayers; ++i)
            sendReport(i, result);
        drainFor(kDrain, &result);
        return result;
    }

  private:
    void sendReport(int player, LoadResult& result)
    {
        const fbz::test::Bytes frame =
            fbz::test::scoreFrame(0, MessageId::ScoreReport, now(), player, 0);
        // Only a frame the socket takes whole is counted, so a report that was refused here does
        // not appear as lost by the relay.
        if (::send(clients_[static_cast<std::size_t>(player)]->socket(), frame.data(), frame.size(),
                   MSG_NOSIGNAL) == static_cast<ssize_t>(frame.size()))
            ++result.sent;
    }

    void drainFor(std::chrono::milliseconds duration, LoadResult* result)
    {
        receiveFor(std::chrono::duration<double>(duration).count(), result);
    }

    void receiveFor(double seconds, LoadResult* result)
    {
        const double end = now() + seconds;
        epoll_event events[kMaxEvents];
        // The remaining time is taken from the fixed end, so steady traffic cannot stretch the
        // wait.
        for (double left = seconds; left > 0; left = end - now()) {
            // The timeout is cut to whole milliseconds: a wait of 0.79 ms becomes 0, which only
            // polls. Rounding up would make the next report late.
            const int count =
                ::epoll_wait(poll_, events, kMaxEvents, static_cast<int>(left * 1000.0));
            for (int e = 0; e < count; ++e)
                readPlayer(events[e].data.u32, result);
            // Nothing arrived within the whole timeout, so the time is up to within a millisecond.
            // An interrupted wait returns -1 and goes round again.
            if (count == 0)
                break;
        }
    }

    void readPlayer(std::uint32_t index, LoadResult* result)
    {
        Player& player = players_[index];
        std::uint8_t buffer[16384];
        ssize_t got;
        // Reads until the non-blocking socket is empty, so the time taken below is shared by every
        // frame of this batch.
        while ((got = ::recv(clients_[index]->socket(), buffer, sizeof buffer, 0)) > 0)
            player.received.insert(player.received.end(), buffer, buffer + got);
        const double arrived = now();
        std::size_t at = 0;
        std::vector<std::uint8_t>& bytes = player.received;
        while (at + 2 <= bytes.size() && bytes[at + 1] < fbz::kMessageKindCount &&
               at + fbz::frameSize(static_cast<MessageId>(bytes[at + 1])) <= bytes.size()) {
            if (result && bytes[at + 1] == static_cast<std::uint8_t>(MessageId::ScoreReport)) {
                double sentAt;
                // Copied bytewise because the field may lie at an address that is not aligned for
                // a double.
                std::memcpy(&sentAt, bytes.data() + at + kReportOffset, sizeof sentAt);
                result->latencies.push_back(arrived - sentAt);
                ++result->received;
            }
            at += static_cast<std::size_t>(fbz::frameSize(static_cast<MessageId>(bytes[at + 1])));
        }
        bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    }

    int poll_;
    std::vector<std::unique_ptr<fbz::test::TestClient>> clients_;
    std::vector<Player> players_;
};

// Takes a copy, because sorting must not reorder the caller's values.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Nearest rank: for 3906 values and p = 0.99, 0.99 * 3905 + 0.5 = 3866.45 gives index 3866.
    // With p = 1.0 it is the last index, the maximum.
    const std::size_t index =
        std::min(values.size() - 1, static_cast<std::size_t>(p * (values.size() - 1) + 0.5));
    return values[index];
}

struct Figures {
    double p50Ms = 0, p99Ms = 0, maxMs = 0, cpuPercent = 0, relayedPercent = 0;
    long lost = 0;
};

// Runs `load` against a relay started by `serve` and measures it.
Figures measure(const std::function<void(std::uint16_t, int)>& serve,
                const std::function<LoadResult(LoadGenerator&)>& load, benchmark::State& state)
{
    const std::uint16_t port = fbz::test::freePort();
    // Declared before the players, so on return they disconnect first and the relay is ended after
    // them.
    fbz::bench::BenchProcess relay([&](int stopFd) { serve(port, stopFd); });
    std::unique_ptr<LoadGenerator> players;
    for (int attempt = 0; attempt < 100 && !(players && players->ready()); ++attempt) {
        // The players of a failed attempt leave before the next one logs in, so their
        // places are free again.
        players.reset();
        // Gives the child process time to start listening; an attempt made too early simply fails
        // and is repeated.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        players = std::make_unique<LoadGenerator>(port);
    }
    Figures figures;
    if (!players || !players->ready()) {
        state.SkipWithError("players could not log in");
        return figures;
    }
    // Read after the logins, so their cost stays out of the figure.
    const double cpuBefore = relay.cpuSeconds();
    const double start = now();
    const LoadResult result = load(*players);
    // Includes the final drain of about a second, so the CPU percentage is an average over sending
    // and draining; for a burst that is nearly all drain.
    const double seconds = now() - start;
    figures.cpuPercent = 100.0 * (relay.cpuSeconds() - cpuBefore) / seconds;
    figures.p50Ms = percentile(result.latencies, 0.5) * 1e3;
    figures.p99Ms = percentile(result.latencies, 0.99) * 1e3;
    figures.maxMs = percentile(result.latencies, 1.0) * 1e3;
    // Each report should reach everyone but its sender: 12600 sent make 12600 * 62 = 781200
    // expected.
    const long expected = result.sent * (kPlayers - 1);
    figures.lost = expected - result.received;
    figures.relayedPercent = expected > 0 ? 100.0 * result.received / expected : 0.0;
    return figures;
}

void report(benchmark::State& state, const Figures& server, const Figures& minimal)
{
    state.counters["server_p50_ms"] = server.p50Ms;
    state.counters["server_p99_ms"] = server.p99Ms;
    state.counters["server_max_ms"] = server.maxMs;
    state.counters["server_cpu_pct"] = server.cpuPercent;
    state.counters["server_lost"] = static_cast<double>(server.lost);
    state.counters["server_relayed_pct"] = server.relayedPercent;
    state.counters["minimal_p50_ms"] = minimal.p50Ms;
    state.counters["minimal_p99_ms"] = minimal.p99Ms;
    state.counters["minimal_max_ms"] = minimal.maxMs;
    state.counters["minimal_cpu_pct"] = minimal.cpuPercent;
    state.counters["minimal_lost"] = static_cast<double>(minimal.lost);
    state.counters["minimal_relayed_pct"] = minimal.relayedPercent;
    // A ratio is left out when the minimal relay's figure is zero, which avoids a division by
    // zero.
    if (minimal.p99Ms > 0)
        state.counters["p99_ratio"] = server.p99Ms / minimal.p99Ms;
    if (minimal.cpuPercent > 0)
        state.counters["cpu_ratio"] = server.cpuPercent / minimal.cpuPercent;
}

void run(benchmark::State& state, const std::function<LoadResult(LoadGenerator&)>& load)
{
    for (auto _ : state) {
        const Figures server = measure(serveGameServer, load, state);
        const Figures minimal = measure(serveMinimalRelay, load, state);
        report(state, server, minimal);
    }
}

void steadyReports(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const double seconds = static_cast<double>(state.range(1));
    // Capturing by reference is fine, as run() calls the load before it returns.
    run(state, [&](LoadGenerator& players) { return players.steady(rate, seconds); });
}
// One iteration, because the load itself fixes how long a run takes.
BENCHMARK(steadyReports)
    ->ArgNames({"per_s", "seconds"})
    ->Args({20, 10})
    ->Args({60, 20})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void burstOfReports(benchmark::State& state)
{
    run(state, [](LoadGenerator& players) { return players.burst(); });
}
BENCHMARK(burstOfReports)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
