// A server with a join password: which Version fields match it, what the refusal looks like,
// and that the password shows nowhere; then the wrong-password allowance of an address.
#include "server/password_gate.h"
#include "tests/server/lobby/lobby_fixture.h"

namespace fbz::test
{
namespace
{

using std::chrono::seconds;

// The password field of a Version: `text`, then whatever `tail` holds after a terminator.
std::array<std::uint8_t, kPasswordFieldSize> fieldOf(const std::string& text,
                                                     const std::string& tail = {})
{
    // The array starts out zeroed, so a text shorter than the field gets its terminator without a
    // write. A text that fills the field has none, and a longer one is cut to the field size.
    std::array<std::uint8_t, kPasswordFieldSize> field{};
    std::copy(text.begin(), text.begin() + std::min<std::size_t>(text.size(), field.size()),
              field.begin());
    // The extra 1 skips the terminator: "opensesame" fills bytes 0 to 9, byte 10 stays zero and
    // "junk" starts at byte 11. A tail that does not fit is left out whole, so a case that needs
    // one must keep its text short enough.
    if (!tail.empty() && text.size() + 1 + tail.size() <= field.size())
        std::copy(tail.begin(), tail.end(), field.begin() + text.size() + 1);
    return field;
}

TEST(PasswordField, MatchesTheWholeTextUpToItsEnd)
{
    const std::string full(kPasswordFieldSize, 'p');
    struct Case {
        const char* what;
        std::string server;
        std::array<std::uint8_t, kPasswordFieldSize> received;
        bool matches;
    };
    // The configured text goes through passwordField and is cut to the field size there, which is
    // why a longer password matches its own first part. The received side is handed over as a bare
    // pointer and must therefore be a whole field, as fieldOf makes it.
    const Case cases[] = {
        {"the same text", "opensesame", fieldOf("opensesame"), true},
        {"bytes after the terminator do not count", "opensesame", fieldOf("opensesame", "junk"),
         true},
        {"a prefix", "opensesame", fieldOf("opensesam"), false},
        {"one more character", "opensesame", fieldOf("opensesame!"), false},
        {"another case", "opensesame", fieldOf("OpenSesame"), false},
        {"nothing given", "opensesame", fieldOf(""), false},
        {"a full field without terminator", full, fieldOf(full), true},
        {"a longer password is cut to the field", full + "more", fieldOf(full), true},
        {"no password and nothing given", "", fieldOf(""), true},
        {"no password and junk after an empty text", "", fieldOf("", "junk"), true},
        {"no password but one given", "", fieldOf("x"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(passwordMatches(passwordField(c.server), c.received.data()), c.matches) << c.what;
}

TEST_F(LobbyTest, APasswordLetsInOnlyThoseWhoGiveIt)
{
    lobby.setPassword("opensesame");
    EXPECT_TRUE(lobby.hasPassword());
    lobby.connect(1);
    // The given text lacks the last letter, so a comparison over only the shorter length would let
    // it in.
    const LobbyEffects wrong = send(1, versionFrame("Eve", kProtocolVersionBits, "opensesam"));
    EXPECT_EQ(sentOf(wrong),
              (std::vector<Sent>{{1, replyFrame(1, LoginResult::WrongPassword, "Eve")}}));
    EXPECT_EQ(linesOf(wrong, LogStream::Output), std::vector<std::string>{"Wrong password"});
    // The flag sets this refusal apart for the caller. It is set along with the WrongPassword
    // reply and stays false on the accepted login below.
    EXPECT_TRUE(wrong.wrongPassword);
    EXPECT_EQ(wrong.after, AfterFrame::FlushAndClose);

    lobby.connect(2);
    const LobbyEffects right = send(2, versionFrame("Ann", kProtocolVersionBits, "opensesame"));
    EXPECT_FALSE(right.wrongPassword);
    EXPECT_EQ(sentOf(right).at(0), (Sent{2, replyFrame(2, LoginResult::Accepted, "Ann")}));
    EXPECT_TRUE(lobby.member(2)->loggedIn);
    // Neither the log nor a frame ever holds the password.
    for (const LobbyEffects* effects : {&wrong, &right}) {
        // The searched text is the common beginning of the wrong try "opensesam" and of the right
        // password, so one search finds either of them, whether it came from the client or from
        // the server's own setting.
        for (const LobbyLogLine& line : effects->log)
            EXPECT_EQ(line.text.find("opensesa"), std::string::npos) << line.text;
        for (const Sent& sent : sentOf(*effects)) {
            const std::string bytes(sent.frame.begin(), sent.frame.end());
            EXPECT_EQ(bytes.find("opensesa"), std::string::npos);
        }
    }
    // An emptied lobby keeps its password.
    EXPECT_TRUE(lobby.emptied().hasPassword());
}

TEST_F(LobbyTest, WithoutAPasswordAnyGivenOneIsWrongAsBefore)
{
    EXPECT_FALSE(lobby.hasPassword());
    lobby.connect(1);
    // Having no password means expecting an empty field, not skipping the check: "x" differs from
    // the empty text and is refused. Ann, who gives none, matches and gets in.
    const LobbyEffects given = send(1, versionFrame("Eve", kProtocolVersionBits, "x"));
    EXPECT_EQ(sentOf(given).at(0), (Sent{1, replyFrame(1, LoginResult::WrongPassword, "Eve")}));
    lobby.connect(2);
    EXPECT_EQ(sentOf(send(2, versionFrame("Ann"))).at(0),
              (Sent{2, replyFrame(2, LoginResult::Accepted, "Ann")}));
}

TEST(WrongPasswords, ThreeInAWindowMakeTheAddressWaitForTheFirstToAgeOut)
{
    // All times are computed from this fixed point and passed in, so the test needs no sleeping
    // and does not depend on the real clock.
    const PasswordTime start = PasswordTime() + std::chrono::hours(1);
    const std::uint32_t eve = 0x7F000007u;
    const std::uint32_t ann = 0x7F000008u;
    WrongPasswords wrong;
    // The result is the earliest time at which a try is allowed. When nothing holds the address
    // back, that is the time passed in.
    EXPECT_EQ(passwordTryAllowedAt(wrong, eve, start), start);
    noteWrongPassword(wrong, eve, start);
    noteWrongPassword(wrong, eve, start + seconds(10));
    EXPECT_EQ(passwordTryAllowedAt(wrong, eve, start + seconds(11)), start + seconds(11))
        << "two wrong ones cost nothing";
    // The third wrong try is the one that closes the allowance. The tries lie at 0, 10 and 20
    // seconds, so at 21 seconds the next one has to wait until the try at 0 leaves the window.
    noteWrongPassword(wrong, eve, start + seconds(20));
    EXPECT_EQ(passwordTryAllowedAt(wrong, eve, start + seconds(21)), start + kWrongPasswordWindow);
    EXPECT_EQ(passwordTryAllowedAt(wrong, ann, start + seconds(21)), start + seconds(21))
        << "each address has its own allowance";
    // A fourth wrong one at the end of the wait: the next waits for the second to age out.
    noteWrongPassword(wrong, eve, start + kWrongPasswordWindow);
    // The try at 0 has aged out at exactly the window's end, which leaves those at 10 seconds, 20
    // seconds and the new one. Three are inside again, so the one at 10 seconds now sets the wait.
    EXPECT_EQ(passwordTryAllowedAt(wrong, eve, start + kWrongPasswordWindow),
              start + seconds(10) + kWrongPasswordWindow);
    // Addresses whose tries are all old are forgotten as new tries come.
    noteWrongPassword(wrong, ann, start + seconds(500));
    // Only the entry for `ann` is left. The last try of `eve` was one window after the start, so
    // at 500 seconds it is old only while the window is at most 250 seconds; a longer window needs
    // a later time here.
    EXPECT_EQ(wrong.tries.size(), 1u);
}

} // namespace
} // namespace fbz::test
