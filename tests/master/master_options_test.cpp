// fbzmaster's command line: every option sets what it names and keeps to its range, and the
// --help text stays what operators' scripts and documents show.
#include "master/master_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fbz
{
namespace
{

// The whole text is compared byte for byte, so a reworded line, a shifted column or a changed
// default fails here. The defaults in the text are plain literals: the 2100 after --expiry has no
// link to the value a fresh MasterOptions holds, which the next test checks on its own. Change a
// default in both places.
TEST(MasterUsage, NamesEveryOptionWithItsDefault)
{
    const std::string expected =

        "usage: fbzmaster [options]\n"
        "  --listen ADDR:PORT         address and port to serve (default 0.0.0.0:80)\n"
        "  --db PATH                  SQLite file of the list (default fbzmaster.db)\n"
        "  --redirect HOST            root page sends games to http://HOST/\n"
        "  --expiry SECONDS           an entry lives this long after its last add (default 2100)\n"
        "  --per-address N            entries one address may hold (default 16)\n"
        "  --max-entries N            entries in total (default 10000)\n"
        "  --request-timeout SECONDS  time to send a request, and idle limit (default 10)\n"
        "  --connections N            open connections at most (default 1000; the last tenth\n"
        "                             is kept for addresses that hold none)\n"
        "  --per-ip-connections N     open connections of one address at most (default 32)\n"
        "  --threads N                request threads (default 2)\n";
    EXPECT_EQ(masterUsage(), expected);
}

// An empty argument list must parse, and it must leave the defaults the help text promises.
TEST(MasterOptionsDefaults, ServeEveryAddressOnTheGamesPort)
{
    MasterOptions options;
    std::string error;
    ASSERT_TRUE(parseMasterOptions({}, options, error));
    EXPECT_EQ(options.listenAddress, 0u);
    EXPECT_EQ(options.listenPort, 80);
    EXPECT_EQ(options.databasePath, "fbzmaster.db");
    // The option is given in seconds but the field holds milliseconds: 2100 s become 2,100,000 ms.
    EXPECT_EQ(options.limits.ageMs, 2100 * 1000);
    EXPECT_FALSE(options.help);
}

// One option and the value it leaves in the options.
struct SetCase {
    std::vector<std::string> arguments;
    // This is a plain function pointer, so the lambdas in the table must not capture anything; one
    // that did would not convert.
    bool (*holds)(const MasterOptions& options);
};

class MasterOptionSets : public ::testing::TestWithParam<SetCase>
{
};

// Parsing is asserted, so after a refusal the test stops with the error text and the predicate
// does not run on half-set options.
TEST_P(MasterOptionSets, TheFieldItNames)
{
    MasterOptions options;
    std::string error;
    ASSERT_TRUE(parseMasterOptions(GetParam().arguments, options, error)) << error;
    EXPECT_TRUE(GetParam().holds(options)) << GetParam().arguments[0];
}

// Several values sit on the upper end of their range, and the refusal table below holds the next
// number for some: 64 threads pass and 65 fail, 10000000 entries pass and 10000001 fail. Move both
// tables together when a limit changes. The last row shows that -h does not end the parsing, since
// --threads after it still takes effect.
INSTANTIATE_TEST_SUITE_P(
    EveryOption, MasterOptionSets,
    ::testing::Values(
        SetCase{{"--listen", "127.0.0.5:8080"},
                [](const MasterOptions& o) {
                    return o.listenAddress == 0x7F000005u && o.listenPort == 8080;
                }},
        SetCase{{"--db", "list.db"},
                [](const MasterOptions& o) { return o.databasePath == "list.db"; }},
        SetCase{{"--redirect", "list.example.org"},
                [](const MasterOptions& o) { return o.redirectHost == "list.example.org"; }},
        SetCase{{"--expiry", "60"}, [](const MasterOptions& o) { return o.limits.ageMs == 60000; }},
        SetCase{{"--per-address", "3"},
                [](const MasterOptions& o) { return o.limits.perAddress == 3; }},
        SetCase{{"--max-entries", "10000000"},
                [](const MasterOptions& o) { return o.limits.total == 10000000; }},
        SetCase{{"--request-timeout", "31536000"},
                [](const MasterOptions& o) { return o.requestTimeoutSeconds == 31536000u; }},
        SetCase{{"--connections", "1"},
                [](const MasterOptions& o) { return o.connectionLimit == 1; }},
        SetCase{{"--per-ip-connections", "100000"},
                [](const MasterOptions& o) { return o.connectionsPerAddress == 100000; }},
        SetCase{{"--threads", "64"}, [](const MasterOptions& o) { return o.threads == 64; }},
        SetCase{{"--help"}, [](const MasterOptions& o) { return o.help; }},
        SetCase{{"-h", "--threads", "3"},
                [](const MasterOptions& o) { return o.help && o.threads == 3; }}));

// The message is compared in full, including the value as the operator typed it.
struct RefusalCase {
    std::vector<std::string> arguments;
    const char* error;
};

class MasterOptionRefusals : public ::testing::TestWithParam<RefusalCase>
{
};

// Only the result and the message are checked, so nothing here promises what the options hold
// after a refusal.
TEST_P(MasterOptionRefusals, NameTheArgument)
{
    MasterOptions options;
    std::string error;
    EXPECT_FALSE(parseMasterOptions(GetParam().arguments, options, error));
    EXPECT_EQ(error, GetParam().error);
}

// Three kinds of message are told apart: an argument that is not known, an option at the end of
// the line without its value, and a value that is malformed or out of range. The --listen rows
// show that the port is required, that it may not be 0 and that host names are not looked up.
INSTANTIATE_TEST_SUITE_P(
    OutOfRangeOrMalformed, MasterOptionRefusals,
    ::testing::Values(
        RefusalCase{{"--frobnicate", "1"}, "unknown argument --frobnicate"},
        RefusalCase{{"--threads"}, "--threads needs a value"},
        RefusalCase{{"--threads", "65"}, "bad value for --threads: 65"},
        RefusalCase{{"--per-address", "0"}, "bad value for --per-address: 0"},
        RefusalCase{{"--max-entries", "10000001"}, "bad value for --max-entries: 10000001"},
        RefusalCase{{"--expiry", "31536001"}, "bad value for --expiry: 31536001"},
        RefusalCase{{"--connections", "-1"}, "bad value for --connections: -1"},
        RefusalCase{{"--listen", "127.0.0.5"}, "bad value for --listen: 127.0.0.5"},
        RefusalCase{{"--listen", "127.0.0.5:0"}, "bad value for --listen: 127.0.0.5:0"},
        RefusalCase{{"--listen", "localhost:80"}, "bad value for --listen: localhost:80"},
        RefusalCase{{"--db", ""}, "bad value for --db: "},
        RefusalCase{{"--redirect", "http://evil/\">"},
                    "bad value for --redirect: http://evil/\">"}));

} // namespace
} // namespace fbz
