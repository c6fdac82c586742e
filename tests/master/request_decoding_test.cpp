/*
 * Checks how the query of an add request becomes an AddRequest, and how a target is split into
 * path and query. Table-driven cases feed parseAddQuery() one query each and compare the single
 * error it returns, mostly with one field wrong and the others good. A second table follows
 * accepted names through decoding and cleaning to the text that would stand on the list. The rest
 * checks the length cut, the numeric values and the split at the question mark.
 */
#include "master/request_decoding.h"

#include <gtest/gtest.h>

#include <string>

namespace fbz
{
namespace
{

// The leading '&' lets the tail follow any name field; the case without a name drops it with
// substr(1).
constexpr char kGoodTail[] = "&port=50505&players=2&maxplayers=4&version=0.900000";

std::string nameQuery(const std::string& encodedName)
{
    return "name=" + encodedName + kGoodTail;
}

// `what` also becomes the name of the test, so it must stay unique within the table.
struct QueryCase {
    const char* what;
    std::string query;
    AddQueryError expected;
};

class AddQueryCheck : public ::testing::TestWithParam<QueryCase>
{
};

TEST_P(AddQueryCheck, AcceptsOrRefusesTheWholeRequest)
{
    AddRequest request{};
    EXPECT_EQ(parseAddQuery(GetParam().query, request), GetParam().expected) << GetParam().query;
}

// The numeric rows stand on both sides of each limit: port 65535 and 65536, players 255 and 256.
// Form counts as well as value, so "000000000080" is refused although it equals 80, and so is
// "+80". Escapes are decoded before a number is read: in "5%305" the %30 is the digit 0, which
// gives port 505. An unknown key is ignored, but a known one given twice refuses the whole
// request.
INSTANTIATE_TEST_SUITE_P(
    Fields, AddQueryCheck,
    ::testing::Values(
        QueryCase{"the game's own request", nameQuery("My%20Server"), AddQueryError::None},
        QueryCase{"fields in another order", "version=0.9&maxplayers=8&players=0&port=1&name=A",
                  AddQueryError::None},
        QueryCase{"unknown fields are ignored", nameQuery("A") + "&mod=1&x", AddQueryError::None},
        QueryCase{"an empty name", nameQuery(""), AddQueryError::None},
        QueryCase{"no fields", "", AddQueryError::MissingField},
        QueryCase{"no name", std::string(kGoodTail).substr(1), AddQueryError::MissingField},
        QueryCase{"no version", "name=A&port=1&players=0&maxplayers=4",
                  AddQueryError::MissingField},
        QueryCase{"a key without a value is an empty value",
                  "name=A&port&players=0&maxplayers=4&version=1", AddQueryError::BadPort},
        QueryCase{"a field given twice", nameQuery("A") + "&port=50506",
                  AddQueryError::DuplicateField},
        QueryCase{"port 0", "name=A&port=0&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"port 65535", "name=A&port=65535&players=0&maxplayers=4&version=1",
                  AddQueryError::None},
        QueryCase{"port 65536", "name=A&port=65536&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"port 70000", "name=A&port=70000&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"a negative port", "name=A&port=-1&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"a port with a sign", "name=A&port=+80&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"a port of many digits",
                  "name=A&port=000000000080&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"a port with text behind", "name=A&port=80x&players=0&maxplayers=4&version=1",
                  AddQueryError::BadPort},
        QueryCase{"255 players", "name=A&port=1&players=255&maxplayers=255&version=1",
                  AddQueryError::None},
        QueryCase{"256 players", "name=A&port=1&players=256&maxplayers=4&version=1",
                  AddQueryError::BadPlayers},
        QueryCase{"empty players", "name=A&port=1&players=&maxplayers=4&version=1",
                  AddQueryError::BadPlayers},
        QueryCase{"256 max players", "name=A&port=1&players=0&maxplayers=256&version=1",
                  AddQueryError::BadMaxPlayers},
        QueryCase{"a version with two points", "name=A&port=1&players=0&maxplayers=4&version=0.9.1",
                  AddQueryError::BadVersion},
        QueryCase{"a version with a blank", "name=A&port=1&players=0&maxplayers=4&version=0.9%20A",
                  AddQueryError::BadVersion},
        QueryCase{"a version ending in a point", "name=A&port=1&players=0&maxplayers=4&version=1.",
                  AddQueryError::BadVersion},
        QueryCase{"a version of 32 digits",
                  "name=A&port=1&players=0&maxplayers=4&version=" + std::string(32, '9'),
                  AddQueryError::BadVersion},
        QueryCase{"a cut escape in the name", nameQuery("A%2"), AddQueryError::BadEscape},
        QueryCase{"a bare percent sign as the name", nameQuery("%"), AddQueryError::BadEscape},
        QueryCase{"an escape that is not hexadecimal", nameQuery("%G1"), AddQueryError::BadEscape},
        QueryCase{"a cut escape in the version",
                  "name=A&port=1&players=0&maxplayers=4&version=0.9%3", AddQueryError::BadEscape},
        QueryCase{"an escaped digit in the port",
                  "name=A&port=5%305&players=0&maxplayers=4&version=1", AddQueryError::None},
        QueryCase{"64 bytes of name", nameQuery(std::string(64, 'n')), AddQueryError::None},
        QueryCase{"65 bytes of name", nameQuery(std::string(65, 'n')), AddQueryError::BadName},
        QueryCase{"300 bytes of name", nameQuery(std::string(300, 'n')), AddQueryError::BadName}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name, so "port
        // 65535" becomes "port_65535". Two descriptions that differ only in punctuation would
        // collide, and duplicate names stop the test program.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

struct NameCase {
    const char* encoded;
    std::string listed;
};

class ServerNameCleaning : public ::testing::TestWithParam<NameCase>
{
};

// The stored name is read as a C string, so a zero byte copied into it would show up as a name cut
// short: "Tab%09Del%7FNul%00End" would end after "Nul".
TEST_P(ServerNameCleaning, NameOnTheListHasNoLineBreakOrControlByte)
{
    AddRequest request{};
    ASSERT_EQ(parseAddQuery(nameQuery(GetParam().encoded), request), AddQueryError::None);
    EXPECT_EQ(std::string(request.name), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Names, ServerNameCleaning,
    ::testing::Values(NameCase{"My%20Server", "My Server"},
                      NameCase{"C++%20Jam", "C++ Jam"}, // the game sends '+' as itself
                      NameCase{"%4a%41m", "JAm"},       // escapes in either case
                      NameCase{"Evil%0A1.2.3.4:1%200%204%200.9%20Fake",
                               "Evil1.2.3.4:1 0 4 0.9 Fake"},
                      NameCase{"Cr%0D%0Alf", "Crlf"},
                      NameCase{"Tab%09Del%7FNul%00End", "TabDelNulEnd"},
                      NameCase{"Caf%C3%A9", "Caf\xC3\xA9"}, NameCase{"%26%3D%3F", "&=?"}));

// A name of 64 bytes is still accepted, while 65 give BadName, but only 63 are stored because the
// terminating zero needs a place.
TEST(ServerNameCut, SixtyFourBytesAreCutToSixtyThree)
{
    AddRequest request{};
    ASSERT_EQ(parseAddQuery(nameQuery(std::string(64, 'n')), request), AddQueryError::None);
    EXPECT_EQ(std::string(request.name), std::string(63, 'n'));
}

// Cleaning must come before the cut. The 10 line breaks are dropped and then 63 bytes are kept;
// cutting the raw text at 63 first would leave only 53. The function is called directly because
// parseAddQuery() would refuse a name of 77 bytes.
TEST(ServerNameCut, ControlBytesDoNotCountTowardsTheCut)
{
    char name[kEntryNameSize];
    cleanServerName(std::string(10, '\n') + std::string(63, 'n') + "tail", name);
    EXPECT_EQ(std::string(name), std::string(63, 'n'));
}

// The port and the player limit use their highest accepted values, so a field too narrow to hold
// them would show here.
TEST(AddQueryValues, AreReadIntoTheRequest)
{
    AddRequest request{};
    ASSERT_EQ(
        parseAddQuery("name=Jam&port=65535&players=3&maxplayers=255&version=0.900000", request),
        AddQueryError::None);
    EXPECT_EQ(request.port, 65535);
    EXPECT_EQ(request.players, 3);
    EXPECT_EQ(request.maxPlayers, 255);
    EXPECT_STREQ(request.version, "0.900000");
}

// Later question marks belong to the query, and a target without one has an empty query.
TEST(RequestTarget, SplitsAtTheFirstQuestionMark)
{
    EXPECT_EQ(targetPath("/add.php?name=a?b"), "/add.php");
    EXPECT_EQ(targetQuery("/add.php?name=a?b"), "name=a?b");
    EXPECT_EQ(targetPath("/list2.php"), "/list2.php");
    EXPECT_EQ(targetQuery("/list2.php"), "");
}

} // namespace
} // namespace fbz
