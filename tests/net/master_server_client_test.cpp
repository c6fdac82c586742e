/*
 * Runs the master server client against a fake master that answers by path and records what it was
 * asked. A client object fetches the root page once before its first add or list request, and a
 * link there may move later requests to another host; recorded adds therefore sit at index 1, not
 * 0. Fetches return a byte count, -1 for a failed request or -2 for no connection, while register
 * and unregister return 0 even without a connection. The registered mark, set by an add, decides
 * whether unregister sends a delete.
 */
#include "net/master_server_client.h"

#include "tests/support/fake_master_server.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using fbz::testing::FakeMasterServer;
using fbz::testing::MasterReply;
using namespace std::chrono_literals;
using fbz::test::RecordingLog;

namespace
{

std::string reply200(const std::string& body)
{
    return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
}

std::vector<std::string> pathsOf(const std::vector<std::string>& requests)
{
    std::vector<std::string> paths;
    for (const auto& request : requests)
        paths.push_back(FakeMasterServer::pathOf(request));
    return paths;
}

class MasterServerClientTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip in SetUp also keeps the test body from running, so the tests can rely on a
        // listening master.
        if (!master.listening())
            GTEST_SKIP() << master.skipReason();
    }

    FakeMasterServer master;
    RecordingLog log;
};

// ---- root page ------------------------------------------------------------------------

TEST_F(MasterServerClientTest, RootPageIsAskedOnceAndBeforeTheFirstRequest)
{
    fbz::MasterServerClient client(master.host(), log);
    EXPECT_EQ(client.registerServer("A", 50505, 1, 4, 0.9f), 0);
    EXPECT_EQ(client.registerServer("A", 50505, 2, 4, 0.9f), 0);
    std::string list;
    client.fetchList(list);
    EXPECT_EQ(pathsOf(master.requests()),
              (std::vector<std::string>{"/", "/add.php", "/add.php", "/list2.php"}));
    EXPECT_EQ(master.requests()[0], "GET / HTTP/1.1\r\nHost: " + master.host() + "\r\n\r\n");

    fbz::MasterServerClient lister(master.host(), log);
    lister.fetchList(list);
    // Index 4, as the first client has already made requests 0 to 3.
    EXPECT_EQ(pathsOf(master.requests()).at(4), "/") << "each object asks once for itself";
}

TEST_F(MasterServerClientTest, LinkInTheExpectedFormMovesLaterRequestsToItsHost)
{
    // Two fakes show where the requests went: the first sees just the root page, the second the
    // list and the add, and the new host is not asked for a root page of its own.
    FakeMasterServer moved;
    ASSERT_TRUE(moved.listening()) << moved.skipReason();
    master.setReply("/",
                    {reply200("<html><a href=\"http://" + moved.host() + "/\">moved</a></html>")});
    fbz::MasterServerClient client(master.host(), log);
    std::string list;
    client.fetchList(list);
    client.registerServer("A", 50505, 1, 4, 0.9f);
    EXPECT_EQ(client.masterHost(), moved.host());
    EXPECT_EQ(pathsOf(master.requests()), std::vector<std::string>{"/"});
    const auto requests = moved.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("\r\nHost: " + moved.host() + "\r\n"), std::string::npos);
    EXPECT_NE(requests[1].find("\r\nHost: " + moved.host() + "\r\n"), std::string::npos);
}

TEST_F(MasterServerClientTest, PageWithoutAUsableLinkLeavesTheHost)
{
    const std::vector<std::string> pages = {
        reply200("<html><a href=\"/about.html\">about</a></html>"),
        reply200("<html>no link</html>"),
        reply200("<a href=\""),
        reply200("<a href=\"http://evil\r\nX-Injected: 1/\">"),
        std::string(3000, '\0'),
        "",
    };
    for (const auto& page : pages) {
        master.setReply("/", {page});
        fbz::MasterServerClient client(master.host(), log);
        // The empty page is a reply of 0 bytes, not a failure, hence the comparison with 0 and not
        // with 1.
        EXPECT_GE(client.checkRedirect(), 0);
        EXPECT_EQ(client.masterHost(), master.host()) << page;
    }
}

TEST_F(MasterServerClientTest, RootPageEndsAtTheClosingTagWithoutWaitingForTheClose)
{
    const std::string page = reply200("<html><a href=\"http://localhost/\">x</a></html>");
    // The connection stays open, so a client that waited for the close would be stuck here; the
    // closing tag has to end the read. The result counts the headers as well as the page.
    master.setReply("/", {page, /*close=*/false});
    fbz::MasterServerClient client(master.host(), log);
    EXPECT_EQ(client.checkRedirect(), static_cast<int>(page.size()));
    EXPECT_EQ(client.masterHost(), "localhost");
}

TEST_F(MasterServerClientTest, OversizedRootPageIsAFailedRequest)
{
    // The link is well formed but lies behind ten megabytes of filler, so it must not be followed.
    // The failed check still counts as done, as `redirectChecked()` shows below.
    master.setReply("/", {reply200(std::string(10 * 1024 * 1024, 'x') +
                                   "<a href=\"http://localhost/\"></html>")});
    fbz::MasterServerClient client(master.host(), log);
    EXPECT_EQ(client.checkRedirect(), -1);
    EXPECT_EQ(client.masterHost(), master.host());
    EXPECT_TRUE(client.redirectChecked());
}

// ---- add and delete -------------------------------------------------------------------

TEST_F(MasterServerClientTest, RegisterSendsTheAddRequestByteExact)
{
    fbz::MasterServerClient client(master.host(), log);
    EXPECT_EQ(client.registerServer("My Server", 50505, 3, 4, 0.9f), 0);
    EXPECT_TRUE(client.registered());
    ASSERT_EQ(master.requests().size(), 2u);
    EXPECT_EQ(master.requests()[1],
              "GET /add.php?name=My%20Server&port=50505&players=3&maxplayers=4&version=0.900000 "
              "HTTP/1.1\r\nHost: " +
                  master.host() + "\r\n\r\n");
}

TEST_F(MasterServerClientTest, HostileNameCannotAddAParameterOrAHeader)
{
    fbz::MasterServerClient client(master.host(), log);
    client.registerServer("x&players=99\r\nX-Injected: 1", 50505, 1, 4, 0.9f);
    ASSERT_EQ(master.requests().size(), 2u);
    const std::string request = master.requests()[1];
    EXPECT_EQ(request.find("X-Injected"), request.find("X-Injected:%201"));
    EXPECT_EQ(request.find("&players=99"), std::string::npos);
    EXPECT_EQ(request.substr(request.find("\r\n")), "\r\nHost: " + master.host() + "\r\n\r\n");
}

TEST_F(MasterServerClientTest, PortOutOfRangeSendsNothing)
{
    fbz::MasterServerClient client(master.host(), log);
    // The two nearest values outside the 16-bit range. The port is checked before anything is
    // sent, so not even the root page is requested.
    for (int port : {65536, -1}) {
        EXPECT_EQ(client.registerServer("A", port, 1, 4, 0.9f), -1);
        EXPECT_EQ(log.lines().back(), "err: port must be a number between 0 and 65535");
    }
    EXPECT_FALSE(client.registered());
    EXPECT_TRUE(master.requests().empty());
}

TEST_F(MasterServerClientTest, UnregisterDeletesOnlyWhenRegistered)
{
    fbz::MasterServerClient client(master.host(), log);
    EXPECT_EQ(client.unregister(), 0);
    EXPECT_TRUE(master.requests().empty()) << "nothing to delete before an add";
    client.registerServer("A", 50505, 1, 4, 0.9f);
    EXPECT_EQ(client.unregister(), 0);
    EXPECT_FALSE(client.registered());
    EXPECT_EQ(client.unregister(), 0);
    // Root page, add and one delete: the unregister before the add and the one after the delete
    // send nothing.
    ASSERT_EQ(master.requests().size(), 3u);
    EXPECT_EQ(master.requests()[2],
              "GET /delete.php HTTP/1.1\r\nHost: " + master.host() + "\r\n\r\n");
}

TEST_F(MasterServerClientTest, FailedReadKeepsTheRegisteredMark)
{
    fbz::MasterServerClient client(master.host(), log);
    client.registerServer("A", 50505, 1, 4, 0.9f);
    // The connection is reset in place of an answer, so the client cannot tell whether the delete
    // took effect.
    master.setReply("/delete.php", {"", true, /*reset=*/true});
    EXPECT_EQ(client.unregister(), -1);
    EXPECT_TRUE(client.registered()) << "a later stop tries the delete again";
}

TEST_F(MasterServerClientTest, DeleteDuringAnAddFollowsIt)
{
    // The add's answer is held back 300 ms, which leaves time to call unregister while the add is
    // still under way.
    master.setReply("/add.php", {reply200(""), true, false, 300ms});
    fbz::MasterServerClient client(master.host(), log);
    // Done beforehand so that the thread's first request is the add itself.
    client.checkRedirect();
    std::thread announce([&] { client.registerServer("A", 50505, 1, 4, 0.9f); });
    ASSERT_TRUE(master.waitFor(
        [](const std::string& r) { return FakeMasterServer::pathOf(r) == "/add.php"; }));
    // The add has reached the master by now but may not be answered yet. Unregister has to wait
    // for it, or the delete could arrive first and leave the server listed.
    EXPECT_EQ(client.unregister(), 0);
    announce.join();
    auto events = master.events();
    auto answered = std::find(events.begin(), events.end(), "answered /add.php");
    auto deleted = std::find(events.begin(), events.end(), "request /delete.php");
    ASSERT_NE(deleted, events.end());
    // Compares positions in one event list. A missing answer would be `end()`, which is not less
    // than `deleted`, so that fails as well.
    EXPECT_LT(answered, deleted);
}

// ---- list -----------------------------------------------------------------------------

struct ListFetchCase {
    const char* label;
    MasterReply reply;
    int result; // -100: the reply's length
};

class MasterListFetch : public MasterServerClientTest,
                        public ::testing::WithParamInterface<ListFetchCase>
{
};

TEST_P(MasterListFetch, FollowsTheReadRule)
{
    master.setReply("/list2.php", GetParam().reply);
    fbz::MasterServerClient client(master.host(), log);
    std::string text;
    int result = client.fetchList(text);
    if (GetParam().result == -100) {
        EXPECT_EQ(result, static_cast<int>(GetParam().reply.bytes.size()));
        EXPECT_EQ(text, GetParam().reply.bytes);
    } else {
        EXPECT_EQ(result, GetParam().result);
    }
}

// Without a declared length a reply ends at the close or at a short read, so a short list on a
// connection left open is still returned. A reset after 128 bytes gives -1 and not the part
// received, and 2 MiB is over the cap and fails too. An empty reply is a result of 0, not an
// error.
INSTANTIATE_TEST_SUITE_P(
    Replies, MasterListFetch,
    ::testing::Values(ListFetchCase{"Exactly256BytesThenClose", {std::string(256, 'a')}, -100},
                      ListFetchCase{"ShortReplyOnOpenConnection",
                                    {"HTTP/1.1 200 OK\r\n\r\n-list-\n1.2.3.4:5 1 2 0.9 A\n", false},
                                    -100},
                      ListFetchCase{"Empty", {""}, 0},
                      ListFetchCase{"ResetWhileReceiving", {std::string(128, 'a'), true, true}, -1},
                      ListFetchCase{"LongerThanTheCap", {std::string(2 * 1024 * 1024, 'a')}, -1}),
    [](const ::testing::TestParamInfo<ListFetchCase>& info) { return info.param.label; });

// A list longer than one segment whose second segment comes late: the reply names its
// length, so the short read in between does not end it.
TEST_F(MasterServerClientTest, ListArrivingInSegmentsIsReadWhole)
{
    // The body comes to 1547 bytes: 7 for the marker line, ten entries of 37 and thirty of 39.
    // With 41 bytes of headers the reply is 1588, so a break after 200 bytes falls inside the
    // fifth entry. The connection is left open, so a close cannot end the read either; the
    // declared length has to.
    std::string body = "-list-\n";
    for (int server = 0; server < 40; ++server)
        body += "10.0.0." + std::to_string(server) + ":50505 1 4 0.900000 Server " +
                std::to_string(server) + "\n";
    const std::string reply =
        "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    master.setReply("/list2.php", {reply, false, false, 0ms, 200, 150ms});
    fbz::MasterServerClient client(master.host(), log);
    std::string text;
    EXPECT_EQ(client.fetchList(text), static_cast<int>(reply.size()));
    std::vector<fbz::ServerListEntry> entries;
    ASSERT_TRUE(fbz::parseServerList(text, entries));
    EXPECT_EQ(entries.size(), 40u);
}

TEST(DeclaredListLength, ReadsTheContentLengthOfCompleteHeaders)
{
    // The list marker and its line feed are 7 bytes: against a length of 10 that leaves 3 to come,
    // and `abc` fills them. A length of 12 still waits for 2 more. The header name matches in
    // upper or lower case but must start its line, or `X-Content-Length: 99` would count. A number
    // too large for an integer must not turn into a small one, so it still waits.
    struct Case {
        const char* reply;
        bool awaits;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n-list-\n", true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n-list-\nabc", false},
        {"HTTP/1.1 200 OK\r\ncontent-length:10\r\n\r\n-list-\nabc", false},
        {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:  12\r\n\r\n-list-\nabc", true},
        {"HTTP/1.1 200 OK\r\n\r\n-list-\n", false},              // no length: the read rule
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n", false},    // headers not complete
        {"HTTP/1.1 200 OK\r\nContent-Length: x\r\n\r\n", false}, // no number
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 99\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fbz::awaitsDeclaredBody(c.reply), c.awaits) << c.reply;
}

TEST_F(MasterServerClientTest, FetchedListParsesIntoEntries)
{
    master.setReply("/list2.php", {"HTTP/1.1 200 OK\r\n\r\n-list-\n"
                                   "10.0.0.5:50505 2 4 0.900000 FBZ server\n"
                                   "192.168.1.20:6000 0 8 0.900000 Friday Night Jam\n"
                                   "1.2.3.4:5 1"});
    fbz::MasterServerClient client(master.host(), log);
    std::string text;
    ASSERT_GT(client.fetchList(text), 0);
    std::vector<fbz::ServerListEntry> entries;
    ASSERT_TRUE(fbz::parseServerList(text, entries));
    // The third line breaks off after the player count and is dropped.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[1].name, "Friday Night Jam");
    EXPECT_STREQ(entries[1].address, "192.168.1.20:6000");
}

// ---- no master server -----------------------------------------------------------------

TEST(MasterServerUnreachable, NoConnectionStillMarksRegistered)
{
    const fbz::testing::SilentMasterAddress nobody;
    if (nobody.host().empty())
        GTEST_SKIP() << "no loopback address could be held";
    RecordingLog log;
    fbz::MasterServerClient client(nobody.host(), log);
    // Failing to connect is not reported as an error here, unlike in the fetches below, which
    // return -2.
    EXPECT_EQ(client.registerServer("A", 50505, 1, 4, 0.9f), 0);
    EXPECT_TRUE(client.registered()) << "so a stop always tries the delete";
    std::string text;
    EXPECT_EQ(client.fetchList(text), -2);
    EXPECT_EQ(client.checkRedirect(), -2);
    // Clears the mark although no delete got through; a reset during the delete keeps it.
    EXPECT_EQ(client.unregister(), 0);
    EXPECT_FALSE(client.registered());
}

TEST(MasterServerUnreachable, UnresolvableHost)
{
    RecordingLog log;
    // The `.invalid` domain is reserved for names that do not resolve, so the failure comes from
    // the lookup and not from a refused connection.
    fbz::MasterServerClient client("no-such-host.invalid", log);
    EXPECT_EQ(client.registerServer("A", 50505, 1, 4, 0.9f), 0);
    EXPECT_TRUE(client.registered());
    std::string text;
    EXPECT_EQ(client.fetchList(text), -2);
    auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "out: could not resolve host"), lines.end());
}

} // namespace
