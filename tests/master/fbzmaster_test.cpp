// fbzmaster as a process on 127.0.0.5 port 80, spoken to by the game's own master-server
// client, by fbzds, by a game server in this process and by raw HTTP from chosen source
// addresses.
#include "net/master_server_client.h"
#include "server/game_server.h"
#include "server/master_announcer.h"
#include "tests/master/master_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iterator>
#include <set>
#include <thread>

namespace fbz::test
{
namespace
{

using namespace std::chrono_literals;

// Has to match the master's log line character for character, since tests wait for the complete
// line. The default version is how 0.9f reads with six decimals.
std::string addLine(const std::string& endpoint, int players, int maxPlayers,
                    const std::string& name, const std::string& version = "0.900000")
{
    return "add " + endpoint + " players=" + std::to_string(players) +
           " maxplayers=" + std::to_string(maxPlayers) + " version=" + version + " name=\"" + name +
           "\"";
}

// Keeps the order of the list, so comparing the result with a literal checks the sorting as well
// as the content.
std::vector<std::string> addressesOf(const std::vector<ServerListEntry>& entries)
{
    std::vector<std::string> addresses;
    for (const ServerListEntry& entry : entries)
        addresses.push_back(entry.address);
    return addresses;
}

// Each test runs a real master process on one fixed address and port. Only one process can listen
// there, so these tests cannot run side by side.
class FbzmasterTest : public ::testing::Test
{
  protected:
    // Runs before a test starts any child process, which then inherits the variable. The final 1
    // replaces a value already set in the surrounding environment.
    void SetUp() override
    {
        // Game servers started here announce themselves to this suite's fbzmaster.
        ::setenv("FBZ_MASTER_HOST", kMasterAddress, 1);
    }

    void launch(const std::vector<std::string>& extra = {})
    {
        // The database lives in the test's own directory, so a test begins with an empty list, and
        // a later process given the same path picks up what this one saved.
        master = std::make_unique<MasterProcess>(dir.file("list.db"), extra);
        if (!master->listening())
            GTEST_SKIP() << "fbzmaster cannot listen on " << kMasterAddress
                         << " port 80 (the tests run as root): "
                         << (master->errorLines().empty() ? "" : master->errorLines().front());
    }

    // Makes a clean shutdown part of the tests that leave a master running. A master that never
    // got to listen is not asked to stop.
    void TearDown() override
    {
        if (master && master->listening()) {
            EXPECT_EQ(master->stop(), 0) << "fbzmaster stops cleanly on SIGTERM";
        }
    }

    // The entry's address is taken from where the connection comes from, not from the request.
    // Choosing another loopback source therefore makes the add look like that of another game
    // server.
    RawReply add(const std::string& target, const char* source = "127.0.0.1")
    {
        return exchange(getRequest(target), source);
    }

    // Declared before the process so that it is destroyed after it: members go in reverse order,
    // and the master still uses its database file until it ends.
    TempDir dir;
    std::unique_ptr<MasterProcess> master;
    QuietLog quiet;
};

// ---- the game's own client ------------------------------------------------------------------

TEST_F(FbzmasterTest, GameClientRegistersRefreshesAndUnregisters)
{
    launch();
    MasterServerClient client(kMasterAddress, quiet);
    // Registering includes the redirect check, as the next line confirms, so this single call
    // exercises both the root page and the add. Zero means success.
    ASSERT_EQ(client.registerServer("My Server", 50505, 2, 4, 0.9f), 0);
    EXPECT_TRUE(client.redirectChecked());
    EXPECT_EQ(client.masterHost(), kMasterAddress) << "the root page moves nobody by default";

    auto listed = listedServers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].address, "127.0.0.1:50505");
    EXPECT_STREQ(listed[0].name, "My Server");
    EXPECT_EQ(listed[0].players, 2);
    EXPECT_EQ(listed[0].maxPlayers, 4);
    EXPECT_STREQ(listed[0].version, "0.900000");

    // Only the player count differs from the first call. Address and port are the key, so the
    // entry must be updated in place.
    ASSERT_EQ(client.registerServer("My Server", 50505, 3, 4, 0.9f), 0);
    listed = listedServers();
    ASSERT_EQ(listed.size(), 1u) << "the same address and port is one entry";
    EXPECT_EQ(listed[0].players, 3);

    ASSERT_EQ(client.unregister(), 0);
    EXPECT_TRUE(listedServers().empty());
    EXPECT_GE(master->waitForLine(addLine("127.0.0.1:50505", 2, 4, "My Server")), 0);
    EXPECT_GE(master->waitForLine(addLine("127.0.0.1:50505", 3, 4, "My Server")), 0);
    EXPECT_GE(master->waitForLine("delete 127.0.0.1:50505"), 0);
}

TEST_F(FbzmasterTest, ConfiguredRedirectMovesTheGameToThatHost)
{
    launch({"--redirect", "list.example.org"});
    MasterServerClient client(kMasterAddress, quiet);
    // A positive result reports that the root page named another host. The client has then
    // switched to it, so further calls on this client would no longer reach the master under test.
    EXPECT_GT(client.checkRedirect(), 0);
    EXPECT_EQ(client.masterHost(), "list.example.org");
}

// ---- real game servers ----------------------------------------------------------------------

TEST_F(FbzmasterTest, DedicatedServerIsListedWhileItRunsAndRemovedWhenItStops)
{
    launch();
    const std::uint16_t port = freePort();
    ChildProcess fbzds(builtProgram("dedicated/fbzds"),
                       {"-name", "My Server", "-port", std::to_string(port), "-maxplayers", "4"});
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    // The server announces itself in its own time after starting, so the test waits for the log
    // line before it asks for the list.
    ASSERT_GE(master->waitForLine(addLine(endpoint, 0, 4, "My Server")), 0);
    const auto listed = listedServers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].address, endpoint.c_str());
    EXPECT_STREQ(listed[0].name, "My Server");
    EXPECT_EQ(listed[0].players, 0);
    EXPECT_EQ(listed[0].maxPlayers, 4);

    // Ends the server through its console, not by a signal, so that it runs its normal shutdown,
    // during which it takes itself off the list.
    ASSERT_TRUE(fbzds.writeInput("exit\n"));
    EXPECT_EQ(fbzds.waitForExit(), 0);
    EXPECT_GE(master->waitForLine("delete " + endpoint), 0);
    EXPECT_TRUE(listedServers().empty());
}

TEST_F(FbzmasterTest, HostedServerCountFollowsItsConnections)
{
    launch();
    const std::uint16_t port = freePort();
    GameServer server("My Server", port, 4, false, quiet,
                      std::make_unique<MasterAnnouncer>(kMasterAddress, quiet, 50ms));
    server.start(false);
    const std::string endpoint = "127.0.0.1:" + std::to_string(port);
    ASSERT_GE(master->waitForLine(addLine(endpoint, 0, 4, "My Server")), 0);
    // Position of the log line that shows two players. It is declared outside the block because
    // the search after the block starts from it.
    int busy = -1;
    {
        // The inner scope ends both connections when it closes, and that is what brings the count
        // back to zero.
        TestClient first(port);
        TestClient second(port);
        ASSERT_TRUE(first.connected() && second.connected());
        busy = master->waitForLine(addLine(endpoint, 2, 4, "My Server"));
        ASSERT_GE(busy, 0);
        const auto listed = listedServers();
        ASSERT_EQ(listed.size(), 1u);
        EXPECT_EQ(listed[0].players, 2);
    }
    // Searches only behind the two-player line. The server's first announcement also said
    // players=0 in exactly the same words and would otherwise match at once.
    ASSERT_GT(master->waitForLine(addLine(endpoint, 0, 4, "My Server"), busy + 1), busy)
        << "the count drops back when the players leave";
    server.stop();
    EXPECT_GE(master->waitForLine("delete " + endpoint), 0);
    EXPECT_TRUE(listedServers().empty());
}

// ---- ageing, caps, restarts -----------------------------------------------------------------

TEST_F(FbzmasterTest, EntryExpiresWhenItsServerStopsAddingItself)
{
    launch({"--expiry", "1"});
    ASSERT_EQ(add(addTarget("Quiet", 4000, 0, 4)).status, 200);
    ASSERT_EQ(add(addTarget("Busy", 4001, 0, 4)).status, 200);
    // Both adds and this request have to be done before the short expiry runs out, so nothing slow
    // may be put between them.
    EXPECT_EQ(listedServers().size(), 2u);
    ASSERT_GE(master->waitForLine("expire 127.0.0.1:4000", 0, 5000), 0);
    EXPECT_GE(master->waitForLine("expire 127.0.0.1:4001", 0, 5000), 0);
    EXPECT_TRUE(listedServers().empty());
}

TEST_F(FbzmasterTest, CapsPerAddressAndInTotal)
{
    // Per address two, in total three: small enough that one address reaches its own cap first and
    // a third address then meets the full list.
    launch({"--per-address", "2", "--max-entries", "3"});
    // The third add is still answered with 200, because an address at its cap gives up its oldest
    // entry instead of being refused. Port 1001 is the one that goes.
    for (int port : {1001, 1002, 1003})
        ASSERT_EQ(add(addTarget("A", port, 0, 4), "127.0.0.10").status, 200);
    EXPECT_GE(master->waitForLine("drop 127.0.0.10:1001: replaced by a newer entry of its address"),
              0);
    ASSERT_EQ(add(addTarget("B", 2001, 0, 4), "127.0.0.11").status, 200);
    // This address has no entry of its own to give up, and 1002, 1003 and 2001 already make three,
    // so the answer must be 503.
    const RawReply refused = add(addTarget("C", 3001, 0, 4), "127.0.0.12");
    EXPECT_EQ(refused.status, 503) << refused.body;
    EXPECT_EQ(addressesOf(listedServers()),
              (std::vector<std::string>{"127.0.0.10:1002", "127.0.0.10:1003", "127.0.0.11:2001"}));

    ASSERT_EQ(exchange(getRequest("/delete.php"), "127.0.0.10").status, 200);
    EXPECT_EQ(addressesOf(listedServers()), (std::vector<std::string>{"127.0.0.11:2001"}))
        << "a delete removes only the entries of its own address";
}

TEST_F(FbzmasterTest, RestartKeepsTheList)
{
    launch();
    ASSERT_EQ(add(addTarget("Friday%20Night%20Jam", 50505, 3, 8)).status, 200);
    ASSERT_EQ(add(addTarget("Other", 50506, 0, 4), "127.0.0.20").status, 200);
    // The first process must have ended before the next one starts, since both use the same port
    // and the same database file.
    ASSERT_EQ(master->stop(), 0);

    master = std::make_unique<MasterProcess>(dir.file("list.db"));
    ASSERT_TRUE(master->listening());
    // The count in the start line comes from the file alone: nothing has been added to the new
    // process yet.
    EXPECT_GE(master->waitForLine("listening on 127.0.0.5:80 with 2 entries"), 0);
    const auto listed = listedServers();
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_STREQ(listed[0].address, "127.0.0.1:50505");
    EXPECT_STREQ(listed[0].name, "Friday Night Jam");
    EXPECT_EQ(listed[0].players, 3);
    EXPECT_EQ(listed[0].maxPlayers, 8);
    EXPECT_STREQ(listed[1].address, "127.0.0.20:50506");
}

TEST_F(FbzmasterTest, EveryAnsweredAddAndDeleteSurvivesAKill)
{
    // Four game-server addresses add themselves as fast as they are answered, and one deletes
    // itself, while fbzmaster is killed: whatever was answered "OK" must be there after the
    // restart, and an answered delete must stay done.
    constexpr int kRounds = 3;
    constexpr int kAdders = 4;
    // Lifts both caps far out of reach. With the default of 16 per address, entries would be
    // replaced by newer ones and then look like lost adds.
    const std::vector<std::string> roomy = {"--per-address", "1000000", "--max-entries", "1000000"};
    launch(roomy);
    // Uses an address that none of the adders has, because a delete removes everything its address
    // has listed.
    ASSERT_EQ(add(addTarget("Gone", 7000, 0, 4), "127.0.2.1").status, 200);
    // Grows over the rounds and is never cleared, so an add from the first round must also survive
    // the later kills.
    std::set<std::string> answered;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(master->listening());
        std::atomic<bool> stop{false};
        std::atomic<int> total{0};
        // One vector per thread, so the adders need no lock. They are read only after the threads
        // have been joined.
        std::vector<std::vector<std::string>> ok(kAdders);
        std::vector<std::thread> adders;
        for (int a = 0; a < kAdders; ++a)
            adders.emplace_back([&, a] {
                const std::string source = "127.0.1." + std::to_string(a + 1);
                // Rounds start at ports 1, 20001 and 40001, so a round adds new keys instead of
                // refreshing those of the round before, as long as it stays below 20,000 ports.
                for (int port = 1 + round * 20000; !stop; ++port) {
                    // An add without a 200 is not recorded. The kill may hit it before or after it
                    // was saved, so nothing can be expected of it.
                    if (add(addTarget("Jam", port, 0, 4), source.c_str()).status != 200)
                        continue;
                    ok[a].push_back(source + ":" + std::to_string(port));
                    ++total;
                }
            });
        bool deleted = false;
        if (round == 0)
            deleted = exchange(getRequest("/delete.php"), "127.0.2.1").status == 200;
        // Read its output while the adds run: a full pipe would hold fbzmaster.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        // Goes on until the four threads together have 300 answered adds, or the deadline passes
        // on a slow machine.
        while (total < 300 && std::chrono::steady_clock::now() < deadline)
            master->outputLines();
        // The kill comes before the stop flag so that it strikes while adds are still under way.
        // The other way round the master could be idle by then.
        master->kill();
        stop = true;
        for (auto& adder : adders)
            adder.join();
        for (const auto& mine : ok)
            answered.insert(mine.begin(), mine.end());
        // Without a single answered add the comparison below would pass without having tested
        // anything.
        ASSERT_GT(total, 0);

        master = std::make_unique<MasterProcess>(dir.file("list.db"), roomy);
        ASSERT_TRUE(master->listening());
        std::set<std::string> listed;
        for (const ServerListEntry& entry : listedServers())
            listed.insert(entry.address);
        std::vector<std::string> lost;
        // Works in one direction only: answered but not listed is a loss, while listed but not
        // answered is allowed. The ranges must be sorted, which std::set provides.
        std::set_difference(answered.begin(), answered.end(), listed.begin(), listed.end(),
                            std::back_inserter(lost));
        // The message is evaluated only when the check fails, so front() is never called on an
        // empty vector.
        EXPECT_TRUE(lost.empty()) << lost.size() << " of " << answered.size()
                                  << " answered adds were lost, the first " << lost.front();
        // Checked in later rounds too, as the delete must hold across further restarts.
        EXPECT_EQ(listed.count("127.0.2.1:7000"), 0u) << "an answered delete came back";
        if (round == 0) {
            EXPECT_TRUE(deleted);
        }
    }
}

// ---- floods ----------------------------------------------------------------------------------

TEST_F(FbzmasterTest, RefusalsOfAFullListAreLoggedAFewASecondThenCounted)
{
    launch({"--max-entries", "1"});
    // Takes the single place, so the adds from the other address below all meet a full list.
    ASSERT_EQ(add(addTarget("Only", 1, 0, 4)).status, 200);
    constexpr int kRefused = 60;
    for (int port = 2; port < 2 + kRefused; ++port)
        ASSERT_EQ(add(addTarget("More", port, 0, 4), "127.0.0.30").status, 503);
    // The count of the last second is told by the next sweep, within half a second of its end.
    std::this_thread::sleep_for(1700ms);
    int shown = 0;
    int counted = 0;
    int countLines = 0;
    for (const std::string& line : master->outputLines()) {
        if (line.rfind("refused 127.0.0.30:", 0) == 0 &&
            line.find(": the list is full") != std::string::npos)
            ++shown;
        // A summary line has a space after the colon where a single refusal has a port. The number
        // follows directly, and atoi stops at the text behind it.
        const std::string countPrefix = "127.0.0.30: ";
        if (line.rfind(countPrefix, 0) == 0) {
            counted += std::atoi(line.c_str() + countPrefix.size());
            ++countLines;
            EXPECT_NE(line.find(" more refusals in one second"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(shown + counted, kRefused) << "every refusal is shown or counted";
    EXPECT_GT(countLines, 0);
    // A summary closes one second with up to five lines of its own, and one more second may have
    // had no summary. If 60 refusals fall into one second, 5 are shown and 55 counted: one
    // summary, with 10 lines allowed.
    EXPECT_LE(shown, 5 * (countLines + 1)) << "at most five lines of an address a second";
}

TEST_F(FbzmasterTest, TheHttpLibrarysMessagesAreLoggedAFewASecondThenCounted)
{
    // The HTTP library reports each request whose headers outgrow a connection's memory (and
    // each peer that resets its connection mid-reply): a flood of them must not write one line
    // each.
    launch();
    constexpr int kOversized = 30;
    const std::string oversized =
        "GET /list2.php HTTP/1.1\r\nX: " + std::string(64 * 1024, 'x') + "\r\n\r\n";
    // Status 431 is HTTP's answer to header fields that are too large. The single header here has
    // 65,536 bytes.
    for (int i = 0; i < kOversized; ++i)
        ASSERT_EQ(exchange(oversized).status, 431);
    std::this_thread::sleep_for(1700ms);
    int shown = 0;
    int counted = 0;
    int countLines = 0;
    const std::string countPrefix = "HTTP library: ";
    for (const std::string& line : master->errorLines()) {
        if (line.rfind(countPrefix, 0) == 0) {
            counted += std::atoi(line.c_str() + countPrefix.size());
            ++countLines;
            EXPECT_NE(line.find(" more messages in one second"), std::string::npos) << line;
        } else {
            // Whatever is not a summary counts as a message that was shown, so any other line on
            // the error output would upset the sum below.
            ++shown;
        }
    }
    EXPECT_EQ(shown + counted, kOversized) << "every message is shown or counted";
    EXPECT_LE(shown, 5 * (countLines + 1)) << "at most five lines a second";
}

TEST_F(FbzmasterTest, IdleConnectionsThatFillTheTableLeaveRoomForOtherAddresses)
{
    // Five addresses hold eight idle connections each, what the table of 40 takes: the last
    // four are kept for addresses that hold none, and a game server's add is answered at once.
    launch({"--connections", "40", "--per-ip-connections", "8", "--request-timeout", "30"});
    std::vector<int> idle;
    for (int a = 1; a <= 5; ++a) {
        // The port stays zero, which lets the system pick a free one for each connection. Only the
        // source address is fixed.
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, ("127.0.3." + std::to_string(a)).c_str(), &local.sin_addr);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(80);
        ::inet_pton(AF_INET, kMasterAddress, &remote.sin_addr);
        for (int c = 0; c < 8; ++c) {
            const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(connection, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
            // Connecting succeeds even for those the master turns away, because the system
            // completes the handshake before the program sees the connection.
            ASSERT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&remote), sizeof remote),
                      0);
            idle.push_back(connection);
        }
        // Gives the master time to take in this address's connections before the next address
        // begins. The first four thus hold 32, and the fifth gets 4 more before only the kept
        // places remain.
        std::this_thread::sleep_for(50ms);
    }
    std::this_thread::sleep_for(300ms);

    const auto asked = std::chrono::steady_clock::now();
    // Comes from an address without a connection, so it may use one of the four kept places. The
    // idle ones cannot have timed out yet, with a request timeout of 30.
    const RawReply reply =
        exchange(getRequest(addTarget("Newcomer", 50505, 0, 4)), "127.0.3.99", 2000);
    EXPECT_EQ(reply.status, 200) << "the add of an address that holds no connection";
    const auto tookMs = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - asked);
    EXPECT_LT(tookMs.count(), 1000);
    // The fifth address already holds connections when 36 of the 40 places are taken, so its
    // further ones are refused and logged.
    EXPECT_GE(master->waitForLine("refused a connection from 127.0.3.5: the last 4 connections "
                                  "are kept for addresses that hold none"),
              0);
    for (int connection : idle)
        ::close(connection);
}

// ---- hostile requests -----------------------------------------------------------------------

struct HostileCase {
    const char* what;
    std::string bytes;
};

TEST_F(FbzmasterTest, HostileRequestsGetAnErrorAndChangeNothing)
{
    launch();
    // Comes from the same address as the requests below. An obeyed delete would remove it and an
    // accepted add would put a second entry beside it, so either would show at the end.
    ASSERT_EQ(add(addTarget("Seed", 50505, 1, 4)).status, 200);
    const HostileCase cases[] = {
        {"missing fields", getRequest("/add.php?name=A&port=1")},
        {"port 0", getRequest(addTarget("A", 0, 0, 4))},
        {"port 70000", getRequest(addTarget("A", 70000, 0, 4))},
        {"players 256", getRequest(addTarget("A", 1, 256, 4))},
        {"a version that is no number", getRequest(addTarget("A", 1, 0, 4, "0.9%0A"))},
        {"a name of 300 bytes", getRequest(addTarget(std::string(300, 'n'), 1, 0, 4))},
        {"a broken escape", getRequest(addTarget("A%", 1, 0, 4))},
        {"a query of 1 MB",
         getRequest(addTarget("A", 1, 0, 4) + "&x=" + std::string(1 << 20, 'x'))},
        {"a request line without HTTP version", "GET " + addTarget("A", 1, 0, 4) + "\r\n\r\n"},
        {"a POST", "POST " + addTarget("A", 1, 0, 4) + " HTTP/1.1\r\nHost: a\r\n\r\n"},
        {"a delete by POST", "POST /delete.php HTTP/1.1\r\nHost: a\r\nContent-Length: 0\r\n\r\n"},
        {"headers of 64 KiB", "GET " + addTarget("A", 1, 0, 4) +
                                  " HTTP/1.1\r\nX: " + std::string(64 * 1024, 'x') + "\r\n\r\n"},
    };
    for (const HostileCase& hostile : cases) {
        const RawReply reply = exchange(hostile.bytes);
        EXPECT_TRUE(reply.closedByServer) << hostile.what;
        // Status 0 is accepted beside the 4xx range, but a success or a server error is not.
        EXPECT_TRUE(reply.status == 0 || (reply.status >= 400 && reply.status < 500))
            << hostile.what << ": " << reply.status << " " << reply.body;
    }
    const auto listed = listedServers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].name, "Seed");
    EXPECT_EQ(listed[0].players, 1);
}

TEST_F(FbzmasterTest, LineFeedInANameCannotForgeAListLine)
{
    launch();
    ASSERT_EQ(add(addTarget("Evil%0A6.6.6.6:666%200%204%200.9%20Forged%0D%0A", 1234, 0, 4)).status,
              200);
    const auto listed = listedServers();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_STREQ(listed[0].address, "127.0.0.1:1234");
    EXPECT_STREQ(listed[0].name, "Evil6.6.6.6:666 0 4 0.9 Forged");
}

TEST_F(FbzmasterTest, SlowClientIsCutOffBeforeItsRequestCounts)
{
    launch({"--request-timeout", "2"});
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    ::inet_pton(AF_INET, kMasterAddress, &remote.sin_addr);
    ASSERT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&remote), sizeof remote), 0);
    // A valid add, so its slowness is the only reason for it not to be listed.
    const std::string request = getRequest(addTarget("Slow", 1, 0, 4));
    bool cut = false;
    // One byte a second: the whole request would take over a minute; give up after ten.
    for (std::size_t i = 0; i < 10 && !cut; ++i) {
        // Sending to a closed connection would raise SIGPIPE and end the test program; the flag
        // turns that into a failed send, which counts as being cut off.
        if (::send(connection, &request[i], 1, MSG_NOSIGNAL) != 1) {
            cut = true;
            break;
        }
        pollfd wait{connection, POLLIN, 0};
        char byte;
        // The poll both paces the loop, waiting up to a second per byte, and notices the end
        // early. A recv result of 0 is an orderly close and a negative one a reset.
        if (::poll(&wait, 1, 1000) > 0 && ::recv(connection, &byte, 1, 0) <= 0)
            cut = true;
    }
    ::close(connection);
    EXPECT_TRUE(cut) << "the connection stays open after ten seconds";
    EXPECT_TRUE(listedServers().empty());
}

// ---- the program's own start ----------------------------------------------------------------

TEST(FbzmasterStart, BadArgumentsAndUnusableFilesStopTheStart)
{
    TempDir dir;
    struct StartCase {
        std::vector<std::string> arguments;
        int exitCode;
    };
    // Exit code 2 stands for arguments that cannot be accepted: a missing or zero port, a host
    // name in place of an address, a cap of zero, an option without its value or an unknown one.
    // The last case has valid arguments and fails on opening its file, which gives 1.
    const StartCase cases[] = {
        {{"--listen", "127.0.0.5"}, 2},
        {{"--listen", "localhost:80"}, 2},
        {{"--listen", "127.0.0.5:0"}, 2},
        {{"--per-address", "0"}, 2},
        {{"--redirect", "http://evil/\">"}, 2},
        {{"--expiry"}, 2},
        {{"--frobnicate", "1"}, 2},
        {{"--listen", "127.0.0.5:80", "--db", dir.file("missing/folder/list.db")}, 1},
    };
    for (const StartCase& start : cases) {
        ChildProcess fbzmaster(builtProgram("master/fbzmaster"), start.arguments);
        EXPECT_EQ(fbzmaster.waitForExit(), start.exitCode) << start.arguments.front();
        EXPECT_FALSE(fbzmaster.errorLines().empty());
    }
}

TEST_F(FbzmasterTest, SecondMasterOnTheSameAddressSaysSoAndEnds)
{
    launch();
    // Gets a database of its own, so the address is the only thing the two processes compete for.
    ChildProcess second(
        builtProgram("master/fbzmaster"),
        {"--listen", std::string(kMasterAddress) + ":80", "--db", dir.file("second.db")});
    EXPECT_EQ(second.waitForExit(), 1);
    ASSERT_FALSE(second.errorLines().empty());
    // Compares just the beginning of the last error line, leaving open what follows the address.
    EXPECT_EQ(second.errorLines().back().rfind("fbzmaster: cannot listen on 127.0.0.5:80", 0), 0u)
        << second.errorLines().back();
}

} // namespace
} // namespace fbz::test
