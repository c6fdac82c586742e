// fbzmaster's list under load, beside a static file of the same size served by the same HTTP
// library with the same threads and limits. 10,000 entries are registered through HTTP first
// (their rate is the counter adds_per_s of the setup), then:
//   list and staticFile: back-to-back requests, one connection each, as the game makes them;
//   pacedList and pacedStaticFile: 1,000 requests a second for 5 s, open loop, latency
//     counted from each request's planned start (p50_ms, p99_ms, max_ms);
//   refreshAdd: add requests of registered servers (the load of servers re-announcing); each
//     is answered once it is on disk.
//   newcomerBesideFullTable: 32 addresses hold 32 idle connections each, more than the table
//     of 1,000 takes; the latency of adds from addresses that hold none (newcomer_*_ms).
//   refusedAddFlood: adds to a full list from four addresses as fast as they are answered,
//     with the bytes the refusals write to the log (log_bytes_per_min).
// Run: build/<dir>/bench/master/master_bench (no root needed: it listens on a free port).

#include "bench/master/bench_http.h"
#include "master/database_writer.h"
#include "master/entry_database.h"
#include "master/http_server.h"
#include "master/master_service.h"
#include "tests/support/free_port.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kEntries = 10000;
// Entries share an address in groups of 16, so 10,000 entries need 625 source addresses.
constexpr std::uint32_t kPortsPerSource = 16;
constexpr std::uint16_t kFirstGamePort = 20000;
constexpr unsigned kSetupThreads = 4;
constexpr unsigned kServerThreads = 2;
constexpr int kPacedRate = 1000;
constexpr std::chrono::seconds kPacedDuration{5};
// Enough to keep to the schedule while an exchange takes less than about 32 ms on average: 32
// workers / 1,000 requests a second.
constexpr unsigned kPacedWorkers = 32;

// The port repeats every 16 entries, and sourceOf moves to the next address at the same step, so
// address and port together are unique: entry 17 is port 20001 on 127.1.0.1. Both functions must
// keep using kPortsPerSource.
std::string addTarget(std::uint32_t entry, int players)
{
    return "/add.php?name=Bench%20server%20" + std::to_string(entry) +
           "&port=" + std::to_string(kFirstGamePort + entry % kPortsPerSource) +
           "&players=" + std::to_string(players) + "&maxplayers=8&version=0.900000";
}

std::uint32_t sourceOf(std::uint32_t entry)
{
    return fbz::bench::sourceAddress(entry / kPortsPerSource);
}

// The same file for every request, opened anew each time as a static file server does.
MHD_Result serveFile(void* path, MHD_Connection* connection, const char*, const char*, const char*,
                     const char*, std::size_t*, void**)
{
    const int file = ::open(static_cast<const std::string*>(path)->c_str(), O_RDONLY | O_CLOEXEC);
    const off_t size = ::lseek(file, 0, SEEK_END);
    // The response takes over the descriptor and closes it when it is destroyed, so there is no
    // close here.
    MHD_Response* response = MHD_create_response_from_fd(static_cast<std::size_t>(size), file);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain");
    // getOnce reads until the server closes, so without this header it would wait for the
    // connection timeout.
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued = MHD_queue_response(connection, MHD_HTTP_OK, response);
    // Gives up this function's own reference; the queued response lives on until it has been sent.
    MHD_destroy_response(response);
    return queued;
}

struct Environment {
    // Starts the list server, fills it through HTTP, then saves the finished list to a file and
    // serves that from a second daemon. The steps depend on this order: registering needs a
    // listening server, and the file and listBytes need the full list.
    Environment()
        : writer(database, [](const std::string&) {}),
          service(
              fbz::StoreLimits{}, [](const std::string&) {}, writer.changeLog())
    {
        std::string error;
        database.open(dir.file("bench.db"), error);
        options.listenAddress = INADDR_LOOPBACK;
        options.listenPort = fbz::test::freePort();
        options.threads = kServerThreads;
        http = std::make_unique<fbz::MasterHttpServer>(service, options);
        http->start(error);
        register10000();
        listBytes = service.listBody(0)->size();
        staticPath = dir.file("list.txt");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the daemon can open it.
        std::ofstream(staticPath) << *service.listBody(0);
        staticPort = fbz::test::freePort();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(staticPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Threads, connection limits and timeout repeat those of the list server, so that the two
        // differ in how the reply is made. The daemon keeps a pointer to staticPath, which
        // therefore must not move or die while it runs.
        staticDaemon = MHD_start_daemon(
            MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL, staticPort, nullptr, nullptr,
            &serveFile, &staticPath, MHD_OPTION_SOCK_ADDR, &address, MHD_OPTION_THREAD_POOL_SIZE,
            kServerThreads, MHD_OPTION_CONNECTION_LIMIT, options.connectionLimit,
            MHD_OPTION_PER_IP_CONNECTION_LIMIT, options.connectionsPerAddress,
            MHD_OPTION_CONNECTION_TIMEOUT, options.requestTimeoutSeconds, MHD_OPTION_END);
    }
    ~Environment()
    {
        // Both servers stop before any member is destroyed, as their threads use staticPath and
        // the service until then.
        MHD_stop_daemon(staticDaemon);
        http->stop();
    }

    void register10000()
    {
        std::atomic<std::uint32_t> next{0};
        const auto start = Clock::now();
        std::vector<std::thread> threads;
        for (unsigned t = 0; t < kSetupThreads; ++t)
            threads.emplace_back([&] {
                // Each thread draws the next number from the shared counter, so no entry is sent
                // twice. At the end every thread draws one number too many and leaves the loop
                // without using it.
                for (std::uint32_t i; (i = next++) < kEntries;)
                    fbz::bench::getOnce(sourceOf(i), options.listenPort, addTarget(i, 0));
            });
        for (auto& thread : threads)
            thread.join();
        // Taken after the joins, so the time covers the reply to the last add.
        setupAddsPerSecond = kEntries / std::chrono::duration<double>(Clock::now() - start).count();
    }

    // The order of these members matters: the writer is built on the database and the service on
    // the writer's change log. Destruction runs the other way, so the directory goes last, once
    // nothing above it uses its files.
    fbz::test::TempDir dir;
    fbz::EntryDatabase database;
    fbz::DatabaseWriter writer;
    fbz::MasterService service;
    fbz::MasterOptions options;
    std::unique_ptr<fbz::MasterHttpServer> http;
    std::size_t listBytes = 0;
    double setupAddsPerSecond = 0;
    std::string staticPath;
    std::uint16_t staticPort = 0;
    MHD_Daemon* staticDaemon = nullptr;
};

// Built on the first call and kept until the program ends, so 10,000 entries are registered once
// for all benchmarks. Threads arriving together wait for the one that builds it. The benchmarks
// call it before their loops, which keeps the setup out of the measured time.
Environment& environment()
{
    static Environment made;
    return made;
}

std::uint16_t portOf(bool list)
{
    return list ? environment().options.listenPort : environment().staticPort;
}

// The static server's handler ignores the path, so its target is just a plausible request line.
const char* targetOf(bool list)
{
    return list ? "/list2.php" : "/list.txt";
}

// Counters of several threads are summed, so only the first thread reports these.
void reportCommon(benchmark::State& state)
{
    if (state.thread_index() != 0)
        return;
    state.counters["entries"] = static_cast<double>(environment().service.size());
    state.counters["body_bytes"] = static_cast<double>(environment().listBytes);
}

void backToBack(benchmark::State& state, bool list)
{
    Environment& env = environment();
    // Threads start 100 addresses apart, and each request moves on by one, so the load is spread
    // over many clients. The modulo below keeps the number under 65,536 and thus inside 127.1.x.x.
    std::uint32_t source = 1000 + static_cast<std::uint32_t>(state.thread_index()) * 100;
    long failures = 0;
    for (auto _ : state) {
        const long bytes = fbz::bench::getOnce(fbz::bench::sourceAddress(source++ % 60000),
                                               portOf(list), targetOf(list));
        // The reply counts its headers too, so a complete one is longer than the body alone. A
        // failed exchange returns -1 and lands here as well; the status line is not looked at.
        if (bytes < static_cast<long>(env.listBytes))
            ++failures;
    }
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
    reportCommon(state);
}

// Nearest rank, counted from 1: 5,000 values at p = 0.99 give rank 4,950, index 4,949. Rank 0 is
// lifted to the first value, and p = 1 gives the largest.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

void paced(benchmark::State& state, bool list)
{
    Environment& env = environment();
    const int total = kPacedRate * static_cast<int>(kPacedDuration.count());
    // One millisecond between planned starts.
    const auto interval = std::chrono::nanoseconds(std::nano::den / kPacedRate);
    for (auto _ : state) {
        std::vector<double> latencyMs(static_cast<std::size_t>(total));
        std::atomic<int> next{0};
        std::atomic<int> failures{0};
        // Begins 50 ms from now, to give the workers time to start before the first request is
        // due.
        const auto start = Clock::now() + std::chrono::milliseconds(50);
        std::vector<std::thread> workers;
        for (unsigned w = 0; w < kPacedWorkers; ++w)
            workers.emplace_back([&, w] {
                // Whichever worker is free takes the next request, so one slow reply does not hold
                // up the rest of the schedule.
                for (int i; (i = next++) < total;) {
                    const auto planned = start + interval * i;
                    // Returns at once when the planned time has passed. A request that had to wait
                    // for a free worker thus goes out late, and the wait counts in its latency.
                    std::this_thread::sleep_until(planned);
                    // Each worker has 50 addresses of its own: worker 0 uses 2000 to 2049, worker
                    // 31 uses 3550 to 3599.
                    const long bytes = fbz::bench::getOnce(
                        fbz::bench::sourceAddress(2000 + w * 50 + static_cast<unsigned>(i) % 50),
                        portOf(list), targetOf(list));
                    if (bytes < static_cast<long>(env.listBytes))
                        ++failures;
                    // The vector has its full size from the start and each index belongs to one
                    // worker, so the writes need no lock. It is read after the joins.
                    latencyMs[static_cast<std::size_t>(i)] =
                        std::chrono::duration<double, std::milli>(Clock::now() - planned).count();
                }
            });
        for (auto& worker : workers)
            worker.join();
        // Runs from the first planned start to the last reply, so achieved_per_s falls below the
        // planned rate when the server lags behind.
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["p50_ms"] = percentile(latencyMs, 0.50);
        state.counters["p99_ms"] = percentile(latencyMs, 0.99);
        state.counters["max_ms"] = percentile(latencyMs, 1.0);
        state.counters["achieved_per_s"] = total / seconds;
        state.counters["failures"] = failures.load();
    }
    reportCommon(state);
}

void list(benchmark::State& state)
{
    backToBack(state, true);
}
void staticFile(benchmark::State& state)
{
    backToBack(state, false);
}
void pacedList(benchmark::State& state)
{
    paced(state, true);
}
void pacedStaticFile(benchmark::State& state)
{
    paced(state, false);
}

void refreshAdd(benchmark::State& state)
{
    Environment& env = environment();
    // Four threads start at entries 0, 2,500, 5,000 and 7,500, so they do not refresh the same
    // server side by side.
    std::uint32_t entry = static_cast<std::uint32_t>(state.thread_index()) * (kEntries / 4);
    int players = 1;
    long failures = 0;
    for (auto _ : state) {
        const std::uint32_t i = entry++ % kEntries;
        if (fbz::bench::getOnce(sourceOf(i), env.options.listenPort, addTarget(i, players)) <= 0)
            ++failures;
        // Runs from 1 to 8 and back to 1, which keeps within the maxplayers=8 that addTarget
        // sends.
        players = players % 8 + 1;
    }
    state.counters["adds_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["failures"] = static_cast<double>(failures);
    // Counters are summed over threads, so a single thread reports the setup rate.
    if (state.thread_index() == 0)
        state.counters["setup_new_adds_per_s"] = env.setupAddsPerSecond;
    reportCommon(state);
}

void newcomerBesideFullTable(benchmark::State& state)
{
    constexpr std::uint32_t kHoldingAddresses = 32;
    constexpr std::uint32_t kHeldEach = 32;
    constexpr int kNewcomers = 10;
    Environment& env = environment();
    for (auto _ : state) {
        std::vector<int> idle;
        // These connections are opened and never send a request, so they occupy places in the
        // server's table until they are closed below or the server drops them.
        for (std::uint32_t a = 0; a < kHoldingAddresses; ++a)
            for (std::uint32_t c = 0; c < kHeldEach; ++c)
                idle.push_back(fbz::bench::connectFrom(fbz::bench::sourceAddress(40000 + a),
                                                       env.options.listenPort));
        // Gives the server time to take in the idle connections before the newcomers are timed.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<double> latencyMs;
        int failures = 0;
        for (int n = 0; n < kNewcomers; ++n) {
            const auto asked = Clock::now();
            // The registered entries come from addresses 0 to 624, so neither the newcomers nor
            // the idle holders share an address with them.
            if (fbz::bench::getOnce(fbz::bench::sourceAddress(45000 + n), env.options.listenPort,
                                    addTarget(static_cast<std::uint32_t>(n), 1)) <= 0)
                ++failures;
            latencyMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - asked).count());
        }
        // A connection that could not be made is stored as -1, for which close merely returns an
        // error.
        for (int connection : idle)
            ::close(connection);
        state.counters["newcomer_p50_ms"] = percentile(latencyMs, 0.5);
        state.counters["newcomer_max_ms"] = percentile(latencyMs, 1.0);
        state.counters["failures"] = failures;
        // Let the table drain before the next benchmark.
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

// A list of one entry that refuses every other add, logging to a byte counter.
struct FloodEnvironment {
    FloodEnvironment()
        : service(
              fbz::StoreLimits{16, 1},
              [this](const std::string& line) { logBytes += line.size() + 1; }, fbz::ChangeLog{})
    {
        options.listenAddress = INADDR_LOOPBACK;
        options.listenPort = fbz::test::freePort();
        options.threads = kServerThreads;
        http = std::make_unique<fbz::MasterHttpServer>(service, options);
        std::string error;
        http->start(error);
        // Takes the single place in the list, so it must come after the server has started and
        // before the flood. The flood uses addresses 100 and up, so its adds never refresh this
        // entry.
        fbz::bench::getOnce(fbz::bench::sourceAddress(0), options.listenPort, addTarget(0, 0));
    }

    // Declared before the service, whose log callback adds to it: it exists before the first line
    // can be logged and outlives the service. It is atomic because the server's threads log while
    // the benchmark reads.
    std::atomic<std::size_t> logBytes{0};
    fbz::MasterService service;
    fbz::MasterOptions options;
    std::unique_ptr<fbz::MasterHttpServer> http;
};

void refusedAddFlood(benchmark::State& state)
{
    // Shared by all threads and by repeated runs of this benchmark, so the list is filled once and
    // the byte count keeps growing.
    static FloodEnvironment flood;
    const std::uint32_t source = fbz::bench::sourceAddress(100 + state.thread_index());
    // The counter still holds the bytes of earlier runs, so the difference is what counts.
    const std::size_t bytesBefore = flood.logBytes;
    const auto start = Clock::now();
    std::uint32_t entry = 1;
    for (auto _ : state)
        fbz::bench::getOnce(source, flood.options.listenPort, addTarget(entry++ % 16, 0));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["refusals_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The byte count already covers the lines caused by all threads; reported by each of the four,
    // it would be summed to about four times the true figure.
    if (state.thread_index() == 0)
        state.counters["log_bytes_per_min"] =
            static_cast<double>(flood.logBytes - bytesBefore) / seconds * 60;
}

// Rates use wall time because the client threads spend much of theirs waiting on sockets, and CPU
// time would make the rates look far higher.
BENCHMARK(list)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(staticFile)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
// One iteration is the whole five-second schedule and sets its own counters, so it runs once.
BENCHMARK(pacedList)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(pacedStaticFile)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(refreshAdd)->Threads(1)->Threads(4)->UseRealTime()->MinTime(2);
BENCHMARK(newcomerBesideFullTable)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(refusedAddFlood)->Threads(4)->UseRealTime()->MinTime(3);

} // namespace
