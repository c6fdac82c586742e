/*
 * Runs a real game server with its announcer against a fake master server and checks the HTTP
 * requests that arrive there. The fixture builds the server with a shortened announce minute,
 * starts it on a free local port and waits until it listens. The tests then change the number of
 * connections, let time pass or stop the server, and compare what the master recorded: the root
 * page, then an add, and a delete at the stop. A server started for the LAN only, or stopped right
 * after its start, must leave that record empty.
 */
#include "server/game_server.h"
#include "server/master_announcer.h"

#include "tests/support/fake_master_server.h"
#include "tests/support/free_port.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using fbz::testing::FakeMasterServer;
using namespace std::chrono_literals;
using fbz::test::freePort;
using fbz::test::QuietLog;

// With a 20 ms minute an announcer registers many times within this window, so a server that
// stays silent through it never announces.
constexpr auto kAnnounceWindow = 600ms;

namespace
{

// Opens a plain TCP connection and sends nothing on it. The caller owns the descriptor and must
// close it. The check is an EXPECT because the fatal assertions of GoogleTest cannot be used in a
// function that returns a value.
int connectTo(int port)
{
    int connection = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    return connection;
}

// Builds the complete request, headers and blank line included, since the tests compare whole
// strings. The name is inserted as given and must already be URL-encoded: "Jam Room" is passed as
// "Jam%20Room".
std::string addRequestFor(const std::string& host, const std::string& encodedName, int port,
                          int players, int maxPlayers)
{
    return "GET /add.php?name=" + encodedName + "&port=" + std::to_string(port) +
           "&players=" + std::to_string(players) + "&maxplayers=" + std::to_string(maxPlayers) +
           "&version=0.900000 HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

std::size_t countOf(const std::vector<std::string>& requests, const std::string& path)
{
    return static_cast<std::size_t>(std::count_if(requests.begin(), requests.end(), [&](auto& r) {
        return FakeMasterServer::pathOf(r) == path;
    }));
}

class MasterAnnounce : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so a machine on which the fake
        // master cannot listen reports skipped tests instead of failed ones.
        if (!master.listening())
            GTEST_SKIP() << master.skipReason();
    }

    // The length of the announcer's minute is a parameter so that long intervals pass in
    // milliseconds. The server belongs to the test body and is destroyed before the fixture's log
    // and master, which it was built with.
    std::unique_ptr<fbz::GameServer> makeServer(bool lanOnly, std::chrono::milliseconds minute)
    {
        return std::make_unique<fbz::GameServer>(
            "Jam Room", port, 4, lanOnly, log,
            std::make_unique<fbz::MasterAnnouncer>(master.host(), log, minute));
    }

    // Starts the server and waits until it listens.
    void start(fbz::GameServer& server, bool lanOnly)
    {
        server.start(lanOnly);
        const auto end = std::chrono::steady_clock::now() + 30s;
        // Port 0 means the server is not listening yet. The limit of 30 seconds turns a server
        // that does not come up into a failure instead of an endless loop.
        while (server.listeningPort() == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(fbz::test::kPollInterval);
        ASSERT_NE(server.listeningPort(), 0);
    }

    bool waitForAdd(int players)
    {
        return master.waitFor([&](const std::string& r) {
            return r == addRequestFor(master.host(), "Jam%20Room", port, players, 4);
        });
    }

    FakeMasterServer master;
    QuietLog log;
    int port = freePort();
};

TEST_F(MasterAnnounce, RegistersAfterStartAndAgainWhenTheConnectionCountChanges)
{
    auto server = makeServer(false, 50ms);
    start(*server, false);
    ASSERT_TRUE(waitForAdd(0));
    EXPECT_EQ(FakeMasterServer::pathOf(master.requests().front()), "/");

    std::vector<int> clients;
    // The clients only connect and do not log in, yet the master is told of 3 players: open
    // connections are what is counted.
    for (int i = 0; i < 3; ++i)
        clients.push_back(connectTo(port));
    ASSERT_TRUE(waitForAdd(3));
    ::close(clients.back());
    clients.pop_back();
    ASSERT_TRUE(waitForAdd(2)) << "a drop from three connections to two is announced";

    // The stop comes before the remaining clients close. Closed earlier, they would change the
    // count once more and could cause another add.
    server->stop();
    for (int client : clients)
        ::close(client);
    const auto requests = master.requests();
    EXPECT_EQ(countOf(requests, "/delete.php"), 1u);
    EXPECT_EQ(FakeMasterServer::pathOf(requests.back()), "/delete.php") << "the delete comes last";
}

TEST_F(MasterAnnounce, UnchangedServerRegistersAgainAfterThirtyMinutes)
{
    // Thirty steps of 40 ms make 1200 ms between the two adds. The check below asks for only 20
    // steps, 800 ms, because the clock is read after the first add has been noticed, which may be
    // late.
    const auto minute = 40ms;
    auto server = makeServer(false, minute);
    start(*server, false);
    ASSERT_TRUE(waitForAdd(0));
    const auto first = std::chrono::steady_clock::now();
    ASSERT_TRUE(master.waitForRequests(3)) << "root page, first add, second add";
    const auto elapsed = std::chrono::steady_clock::now() - first;
    server->stop();
    EXPECT_GE(countOf(master.requests(), "/add.php"), 2u);
    EXPECT_GE(elapsed, 20 * minute) << "not before thirty steps without a change";
}

TEST_F(MasterAnnounce, StopEndsTheMinuteSleepAndDeletes)
{
    // The minute has its real length here. A stop that waited for the sleep to end would take up
    // to 60 seconds and exceed the 30 allowed below.
    auto server = makeServer(false, std::chrono::minutes(1));
    start(*server, false);
    ASSERT_TRUE(waitForAdd(0));
    const auto stopStarted = std::chrono::steady_clock::now();
    server->stop();
    EXPECT_LT(std::chrono::steady_clock::now() - stopStarted, 30s)
        << "the stop must not sleep out the announce minute";
    // The requests are the root page, one add and the delete, so the delete has index 2. The fatal
    // check protects that access when fewer have arrived.
    ASSERT_TRUE(master.waitForRequests(3));
    EXPECT_EQ(master.requests()[2],
              "GET /delete.php HTTP/1.1\r\nHost: " + master.host() + "\r\n\r\n");
}

TEST_F(MasterAnnounce, StopBeforeTheFirstAnnouncementSendsNothing)
{
    auto server = makeServer(false, 50ms);
    // Calls the server directly instead of the fixture's helper, which would wait for the port and
    // give the announcer time to register. Without a registration there must be no delete either.
    server->start(false);
    server->stop();
    EXPECT_TRUE(master.requests().empty());
}

TEST_F(MasterAnnounce, LanOnlyServerNeverTalksToTheMaster)
{
    // The flag is given twice, to the constructor and to the start. The second round builds the
    // server with false and starts it with true, so the value given at the start has to be enough
    // to keep it silent.
    for (bool constructedLanOnly : {true, false}) {
        auto server = makeServer(constructedLanOnly, 20ms);
        start(*server, true);
        // The connection changes the count, which would make an announcing server register again,
        // so silence here is not just a lack of news.
        int client = connectTo(port);
        std::this_thread::sleep_for(kAnnounceWindow);
        server->stop();
        ::close(client);
    }
    EXPECT_TRUE(master.requests().empty());
}

} // namespace
