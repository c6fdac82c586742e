/*
 * Checks the text side of talking to the master server, with strings going in and strings or
 * entries coming out. A server name is encoded first and then placed in the add request, so the
 * encoding is tested alone and again inside a finished request. Replies are read in two ways: the
 * root page may name another host in its first link, and a list reply yields entries after its
 * `-list-` marker. The parameterized suites run one assertion body over a table of cases.
 */
#include "net/master_requests.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace std::string_literals;

namespace
{

// ---- server name encoding -------------------------------------------------------------

struct NameCase {
    // Becomes part of the test's name, so it must be unique in its table and hold nothing but
    // letters, digits and underscores.
    const char* label;
    std::string name;
    std::string encoded;
};

class ServerNameEncoding : public testing::TestWithParam<NameCase>
{
};

TEST_P(ServerNameEncoding, EncodesForTheQuery)
{
    EXPECT_EQ(fbz::encodeServerName(GetParam().name), GetParam().encoded);
}

// The percent sign must itself be encoded, or the receiver would take it for an escape: `100%#?`
// gives `100%25%23%3F`. Bytes above ASCII are encoded one by one, so a two-byte character becomes
// `%C3%A9`. The `s` suffix keeps the zero byte inside the literal; without it the string would
// already end at `abc` and the terminator case would prove nothing.
INSTANTIATE_TEST_SUITE_P(
    Names, ServerNameEncoding,
    testing::Values(
        NameCase{"BlanksBecomePercent20", "My Server", "My%20Server"},
        NameCase{"PlainBytesUnchanged", "Rock-On_42.x(1)=+", "Rock-On_42.x(1)=+"},
        NameCase{"AmpersandCannotStartAParameter", "a&port=1", "a%26port=1"},
        NameCase{"LineEndsCannotStartAHeader", "x\r\nHost: evil", "x%0D%0AHost:%20evil"},
        NameCase{"PercentHashQuestionMark", "100%#?", "100%25%23%3F"},
        NameCase{"ControlAndDelete", "\t\x01\x7F", "%09%01%7F"},
        NameCase{"HighBytes", "Caf\xC3\xA9", "Caf%C3%A9"},
        NameCase{"StopsAtTerminator", "abc\0def"s, "abc"},
        NameCase{"OnlyFirst64Bytes", std::string(64, 'n') + "TAIL", std::string(64, 'n')},
        NameCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.label; });

// ---- request texts --------------------------------------------------------------------

TEST(MasterRequestTexts, AreByteExact)
{
    EXPECT_EQ(fbz::rootPageRequest("master.example"),
              "GET / HTTP/1.1\r\nHost: master.example\r\n\r\n");
    EXPECT_EQ(fbz::deleteRequest("master.example"),
              "GET /delete.php HTTP/1.1\r\nHost: master.example\r\n\r\n");
    EXPECT_EQ(fbz::listRequest("master.example"),
              "GET /list2.php HTTP/1.1\r\nHost: master.example\r\n\r\n");
    // The name goes in already encoded, and the float version is written with six decimals, so
    // 0.9f reads `0.900000`.
    EXPECT_EQ(fbz::addRequest(fbz::encodeServerName("My Server"), 50505, 2, 4, 0.9f, "m.example"),
              "GET /add.php?name=My%20Server&port=50505&players=2&maxplayers=4&version=0.900000 "
              "HTTP/1.1\r\nHost: m.example\r\n\r\n");
}

TEST(MasterRequestTexts, HostileNameStaysInsideTheNameParameter)
{
    // This is 51 bytes, short of the 64 that the encoding keeps, so the whole text reaches the
    // request and no check passes because of a cut.
    std::string name = "evil&players=99\r\nX-Injected: 1\r\n\r\nGET /delete.php?#";
    std::string request =
        fbz::addRequest(fbz::encodeServerName(name), 50505, 1, 4, 0.9f, "m.example");
    std::string requestLine = request.substr(0, request.find("\r\n"));
    EXPECT_EQ(request.substr(requestLine.size()), "\r\nHost: m.example\r\n\r\n")
        << "exactly one request line and one header";
    EXPECT_EQ(std::count(requestLine.begin(), requestLine.end(), '&'), 4)
        << "only the four parameters after the name";
    EXPECT_EQ(requestLine.find('#'), std::string::npos);
    EXPECT_EQ(std::count(requestLine.begin(), requestLine.end(), '?'), 1);
    // One blank after GET and one before HTTP/1.1; a raw blank from the name would be a third and
    // split the line further.
    EXPECT_EQ(std::count(requestLine.begin(), requestLine.end(), ' '), 2);
}

// ---- root page link -------------------------------------------------------------------

struct LinkCase {
    const char* label;
    std::string page;
    std::optional<std::string> host;
};

class RootPageLink : public testing::TestWithParam<LinkCase>
{
};

TEST_P(RootPageLink, NamesAHostOnlyInTheExpectedForm)
{
    EXPECT_EQ(fbz::findRedirectHost(GetParam().page), GetParam().host);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, RootPageLink,
    testing::Values(
        LinkCase{"AbsoluteLink", "<html><a href=\"http://list.example.org/\">here</a></html>",
                 "list.example.org"},
        LinkCase{"OnlyTheFirstLinkCounts",
                 "<a href=\"http://one.example/\">1</a><a href=\"http://two.example/\">2</a>",
                 "one.example"},
        LinkCase{"FirstLinkRelativeLaterOneIgnored",
                 "<a href=\"/about.html\">x</a><a href=\"http://two.example/\">2</a>",
                 std::nullopt},
        LinkCase{"NoMarker", "<html><body>moved</body></html>", std::nullopt},
        LinkCase{"MarkerAtTheVeryEnd", "<a href=\"", std::nullopt},
        LinkCase{"NoClosingAngle", "<a href=\"http://list.example/\"", std::nullopt},
        LinkCase{"EmptyHost", "<a href=\"http:///\">", std::nullopt},
        LinkCase{"ShortLink", "<a href=\"x\">", std::nullopt},
        LinkCase{"EightCharacterScheme", "<a href=\"https://list.example/\">", std::nullopt},
        LinkCase{"PathAfterHost", "<a href=\"http://list.example/x/\">", std::nullopt},
        LinkCase{"NoTrailingSlash", "<a href=\"http://list.example\">", std::nullopt},
        LinkCase{"LineBreakInHost", "<a href=\"http://a\r\nX-Evil: 1/\">", std::nullopt},
        LinkCase{"BinaryBytes", "\0\xff<a href=\"http://\x01\x02/\">\0"s, std::nullopt},
        LinkCase{"LongestHost", "<a href=\"http://" + std::string(1023, 'h') + "/\">",
                 std::string(1023, 'h')},
        LinkCase{"HostTooLong", "<a href=\"http://" + std::string(1024, 'h') + "/\">",
                 std::nullopt}),
    [](const testing::TestParamInfo<LinkCase>& info) { return info.param.label; });

TEST(RootPageEnd, IsTheClosingHtmlTag)
{
    // The text must end exactly in the tag: a line feed after it already makes the answer false,
    // and so does text shorter than the tag's seven characters.
    EXPECT_TRUE(fbz::endsRootPage("<html></html>"));
    EXPECT_TRUE(fbz::endsRootPage("</html>"));
    EXPECT_FALSE(fbz::endsRootPage("</html>\n"));
    EXPECT_FALSE(fbz::endsRootPage("html>"));
    EXPECT_FALSE(fbz::endsRootPage(""));
}

// ---- list replies ---------------------------------------------------------------------

const std::string kHeaders = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";

struct Expected {
    std::string name;
    int players;
    int maxPlayers;
    std::string version;
    std::string address;
};

struct ListCase {
    const char* label;
    std::string reply;
    // The expected return value: true without entries is a list of no servers, false is a reply
    // that holds no list.
    bool hasMarker;
    std::vector<Expected> entries;
};

class ServerListReply : public testing::TestWithParam<ListCase>
{
};

TEST_P(ServerListReply, YieldsTheCompleteEntries)
{
    std::vector<fbz::ServerListEntry> entries;
    ASSERT_EQ(fbz::parseServerList(GetParam().reply, entries), GetParam().hasMarker);
    const auto& expected = GetParam().entries;
    // Fatal, because the loop below indexes `entries` by the expected count.
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].players, expected[i].players);
        EXPECT_EQ(entries[i].maxPlayers, expected[i].maxPlayers);
        EXPECT_EQ(entries[i].version, expected[i].version);
        EXPECT_EQ(entries[i].address, expected[i].address);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ServerListReply,
    testing::Values(
        ListCase{"TwoServersBlanksInName",
                 kHeaders + "-list-\n10.0.0.5:50505 2 4 0.900000 FBZ server\n"
                            "192.168.1.20:6000 0 8 0.900000 Friday Night Jam\n",
                 true,
                 {{"FBZ server", 2, 4, "0.900000", "10.0.0.5:50505"},
                  {"Friday Night Jam", 0, 8, "0.900000", "192.168.1.20:6000"}}},
        ListCase{"MarkerWithoutLines", kHeaders + "-list-\n", true, {}},
        ListCase{"MarkerAtTheVeryEnd", kHeaders + "-list-", true, {}},
        ListCase{"NoMarker", "HTTP/1.1 404 Not Found\r\n\r\n<html>gone</html>", false, {}},
        ListCase{"LastLineWithoutLineFeed",
                 "-list-\n1.2.3.4:1 1 2 0.9 Last one",
                 true,
                 {{"Last one", 1, 2, "0.9", "1.2.3.4:1"}}},
        ListCase{"EndsMidEntry",
                 "-list-\n1.2.3.4:1 1 2 0.9 A\n5.6.7.8:2 3 4",
                 true,
                 {{"A", 1, 2, "0.9", "1.2.3.4:1"}}},
        ListCase{"LineWithoutBlanksEndsTheList",
                 "-list-\n1.2.3.4:1 1 2 0.9 A\ngarbage\n5.6.7.8:2 3 4 0.9 B\n",
                 true,
                 {{"A", 1, 2, "0.9", "1.2.3.4:1"}}},
        ListCase{"CrLfLineEnds",
                 "-list-\r\n1.2.3.4:1 1 2 0.9 A B\r\n5.6.7.8:2 3 4 0.9 C\r\n",
                 true,
                 {{"A B", 1, 2, "0.9", "1.2.3.4:1"}, {"C", 3, 4, "0.9", "5.6.7.8:2"}}},
        ListCase{"NameCutTo63",
                 "-list-\n1.2.3.4:1 1 2 0.9 " + std::string(100, 'x') + "\n",
                 true,
                 {{std::string(63, 'x'), 1, 2, "0.9", "1.2.3.4:1"}}},
        ListCase{
            "EmptyName", "-list-\n1.2.3.4:1 1 2 0.9 \n", true, {{"", 1, 2, "0.9", "1.2.3.4:1"}}},
        ListCase{"LongTokensAreCut",
                 "-list-\n" + std::string(40, 'a') + " 1 2 " + std::string(40, 'v') + " N\n",
                 true,
                 {{"N", 1, 2, std::string(31, 'v'), std::string(31, 'a')}}},
        ListCase{"NumbersSaturate",
                 "-list-\n1.2.3.4:1 99999999999999999999 -7 0.9 N\n",
                 true,
                 {{"N", 2147483647, -7, "0.9", "1.2.3.4:1"}}},
        ListCase{"NonNumericCountsReadAsZero",
                 "-list-\n1.2.3.4:1 many few 0.9 N\n",
                 true,
                 {{"N", 0, 0, "0.9", "1.2.3.4:1"}}},
        ListCase{"BinaryBytes",
                 "-list-\n\x01\xff\0 \x80 \x7f \xfe \0name\n"s,
                 true,
                 {{"", 0, 0, "\xfe", "\x01\xff"}}}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.label; });

TEST(ServerListReply, TenMegabytesWithoutLineEnds)
{
    // One line of about ten million bytes: the name runs to the end of the text and is cut to 63,
    // so the entry stays small whatever the reply's size.
    std::string reply = "-list-\n1.2.3.4:1 1 2 0.9 " + std::string(10 * 1024 * 1024, 'z');
    std::vector<fbz::ServerListEntry> entries;
    ASSERT_TRUE(fbz::parseServerList(reply, entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(std::string(entries[0].name), std::string(63, 'z'));
}

} // namespace
