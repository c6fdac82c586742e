// Which reply each request gets, without a socket.
#include "master/request_routing.h"
#include "net/master_requests.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

constexpr std::uint32_t kPeer = 0x7F000001;
constexpr std::int64_t kNowMs = 1'700'000'000'000;

// GoogleTest builds a new fixture for each test, so each starts with an empty list and no redirect
// host.
class Routing : public ::testing::Test
{
  protected:
    // Each request comes from the same peer at the same moment, so no entry can grow old during a
    // test.
    MasterReply ask(std::string_view target, std::string_view method = "GET",
                    std::string_view version = "HTTP/1.1", bool ipv4 = true)
    {
        // The order differs from the parameters of ask(): method and version come before the
        // target. All three are string views, so a swap would compile without a word.
        return answerRequest(service, {method, version, target, ipv4, kPeer, kNowMs}, redirect);
    }

    MasterService service{StoreLimits{}, [](const std::string&) {}, ChangeLog{}};
    std::string redirect;
};

// The delete request carries no field at all, so the entry is found by the address of the peer. A
// list line holds address and port, players, player limit, version and then the name, which comes
// last because it may contain blanks.
TEST_F(Routing, AddListDeleteRoundTrip)
{
    EXPECT_EQ(
        ask("/add.php?name=My%20Server&port=50505&players=2&maxplayers=4&version=0.900000").status,
        HttpStatus::kOk);
    const MasterReply list = ask("/list2.php");
    EXPECT_EQ(list.status, HttpStatus::kOk);
    EXPECT_EQ(*list.body, "-list-\n127.0.0.1:50505 2 4 0.900000 My Server\n");
    EXPECT_EQ(ask("/delete.php").status, HttpStatus::kOk);
    EXPECT_EQ(*ask("/list2.php").body, "-list-\n");
}

struct RefusedCase {
    const char* target;
    const char* method;
    const char* version;
    bool ipv4;
    int status;
};

// Each row differs from a good add request in one respect, so its status can be put down to that.
// Paths must match exactly: another case or a trailing slash gives not found.
TEST_F(Routing, RequestsOutsideTheContractChangeNothing)
{
    const RefusedCase cases[] = {
        {"/add.php?name=A&port=1&players=0&maxplayers=4&version=1", "POST", "HTTP/1.1", true,
         HttpStatus::kMethodNotAllowed},
        {"/add.php?name=A&port=1&players=0&maxplayers=4&version=1", "HEAD", "HTTP/1.1", true,
         HttpStatus::kMethodNotAllowed},
        {"/add.php?name=A&port=1&players=0&maxplayers=4&version=1", "GET", "", true,
         HttpStatus::kBadRequest},
        {"/add.php?name=A&port=1&players=0&maxplayers=4&version=1", "GET", "HTTP/2.0", true,
         HttpStatus::kBadRequest},
        {"/add.php?name=A&port=1&players=0&maxplayers=4&version=1", "GET", "HTTP/1.1", false,
         HttpStatus::kBadRequest},
        {"/add.php?name=A&port=0&players=0&maxplayers=4&version=1", "GET", "HTTP/1.1", true,
         HttpStatus::kBadRequest},
        {"/add.php", "GET", "HTTP/1.1", true, HttpStatus::kBadRequest},
        {"/ADD.PHP?name=A&port=1&players=0&maxplayers=4&version=1", "GET", "HTTP/1.1", true,
         HttpStatus::kNotFound},
        {"/add.php/?name=A&port=1&players=0&maxplayers=4&version=1", "GET", "HTTP/1.1", true,
         HttpStatus::kNotFound},
        {"/list.php", "GET", "HTTP/1.1", true, HttpStatus::kNotFound},
    };
    for (const RefusedCase& c : cases) {
        EXPECT_EQ(ask(c.target, c.method, c.version, c.ipv4).status, c.status)
            << c.method << " " << c.target << " " << c.version;
    }
    // The status alone would not show an entry that was stored before the refusal, so the list
    // must still be empty.
    EXPECT_EQ(service.size(), 0u);
}

// The query is split at '&' before escapes are decoded, so in "%2&port" the '&' is not taken as
// the second digit and the escape counts as cut.
TEST_F(Routing, ABrokenEscapeIsAnsweredWithWhatIsWrong)
{
    for (const char* name : {"%", "%G1", "%2", "A%2"}) {
        const MasterReply reply =
            ask(std::string("/add.php?name=") + name + "&port=1&players=0&maxplayers=4&version=1");
        EXPECT_EQ(reply.status, HttpStatus::kBadRequest) << name;
        EXPECT_EQ(*reply.body, "a '%' must be followed by two hexadecimal digits\n") << name;
    }
    EXPECT_EQ(service.size(), 0u);
}

// The limits are 16 entries per address and 1 in total. The second add comes from another peer, so
// only the total can refuse it.
TEST_F(Routing, FullListAnswersUnavailable)
{
    MasterService full{StoreLimits{16, 1}, [](const std::string&) {}, ChangeLog{}};
    auto add = [&](std::uint32_t peer) {
        return answerRequest(full,
                             {"GET", "HTTP/1.1",
                              "/add.php?name=A&port=1&players=0&maxplayers=4&version=1", true, peer,
                              kNowMs},
                             redirect)
            .status;
    };
    EXPECT_EQ(add(kPeer), HttpStatus::kOk);
    EXPECT_EQ(add(kPeer + 1), HttpStatus::kServiceUnavailable);
}

// findRedirectHost() is given a whole reply, while answerRequest() returns only the body, so a
// status line and a blank line are put in front. The page must satisfy endsRootPage() with and
// without a host. The redirect is passed with each request, so setting it here takes effect on the
// next one, and "/?x=1" shows that a query does not change the route.
TEST_F(Routing, RootPageNamesNoHostUnlessARedirectIsConfigured)
{
    const MasterReply page = ask("/");
    EXPECT_EQ(page.status, HttpStatus::kOk);
    EXPECT_EQ(page.body->find("href"), std::string::npos) << *page.body;
    EXPECT_TRUE(endsRootPage(*page.body));
    EXPECT_FALSE(findRedirectHost("HTTP/1.1 200 OK\r\n\r\n" + *page.body));

    redirect = "list.example.org";
    const MasterReply moved = ask("/?x=1");
    EXPECT_TRUE(endsRootPage(*moved.body));
    EXPECT_EQ(findRedirectHost("HTTP/1.1 200 OK\r\n\r\n" + *moved.body),
              std::optional<std::string>("list.example.org"));
}

} // namespace
} // namespace fbz
