// The lobby's chat format engine as a table of formats, arguments and the lines they give,
// and the lobby window's log built from them.
#include "menus/chat_format.h"
#include "menus/game_lobby.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>

namespace fbz
{
namespace
{

// Tables of formats and typed arguments run through formatChatLine, which fills a line on success,
// or returns false and hands back the offending letter. The LobbyLog tests then send the same
// kinds of input through GameLobby::addChatLine and read the whole log text back. That shows how
// finished lines are joined, and that a failed one leaves the log alone.
struct FormatCase {
    const char* name;
    const wchar_t* format;
    // The list doesn't own its elements. They live as long as the local table that is initialised
    // in place, so a case must not be copied out to outlive it.
    std::initializer_list<ChatArg> args;
    std::wstring line;
};

const std::wstring kLongText(1500, L'a');
// The same limit cuts a single piece, a line joined from several pieces and plain text, so one
// expected string serves all three.
const std::wstring kCutText(kChatPieceLimit, L'a');

// Arguments pair with conversions by position. A missing or mismatched one leaves its conversion
// in the line as written, and a mismatch still uses up its place: in "%d and %ls" with a text and
// a number, the text isn't saved for the %ls. Inserted text isn't scanned for conversions again,
// but its line breaks are normalised together with the format's, even where CR and LF come from
// different sides.
TEST(ChatFormat, BuildsEachConversionFromItsTypedArgument)
{
    const FormatCase cases[] = {
        {"plain text", L"Welcome to the lobby", {}, L"Welcome to the lobby"},
        {"character", L"[%c]", {std::int32_t{L'Q'}}, L"[Q]"},
        {"decimal", L"%d players", {std::int32_t{-12}}, L"-12 players"},
        {"wide text", L"Hi %s!", {L"Ann"}, L"Hi Ann!"},
        {"real", L"%f", {12.5}, L"12.500000"},
        {"long text", L"%ls", {L"Bob"}, L"Bob"},
        {"long number", L"%ld", {std::int32_t{42}}, L"42"},
        {"bare l takes a number", L"%l!", {std::int32_t{7}}, L"7!"},
        {"name and text", L"%ls: %ls", {L"Ann", L"ready?"}, L"Ann: ready?"},
        {"trailing percent", L"100%", {}, L"100%"},
        {"escaped percent", L"\\%d", {std::int32_t{5}}, L"%d"},
        {"escaped backslash", L"a\\\\b", {}, L"a\\b"},
        {"trailing backslash", L"end\\", {}, L"end\\"},
        {"missing argument", L"%ls joined (%d)", {L"Ann"}, L"Ann joined (%d)"},
        {"wrong kind", L"%d and %ls", {L"text", std::int32_t{3}}, L"%d and %ls"},
        {"null text", L"[%ls]", {static_cast<const wchar_t*>(nullptr)}, L"[]"},
        {"zero character", L"[%c]", {std::int32_t{0}}, L"[\xFFFD]"},
        {"surrogate character", L"[%c]", {std::int32_t{0xD800}}, L"[\xFFFD]"},
        {"peer text is shown literally", L"%ls: %ls", {L"Eve", L"%s%n%ls"}, L"Eve: %s%n%ls"},
        {"long piece cut", L"%ls", {kLongText.c_str()}, kCutText},
        {"long line cut", L"%ls%ls", {kCutText.c_str(), L"more"}, kCutText},
        {"long plain text cut", kLongText.c_str(), {}, kCutText},
        {"CR LF in the format", L"a\r\nb", {}, L"a\nb"},
        {"lone CR in the format", L"a\rb\r", {}, L"a\nb\n"},
        {"CR LF across an argument", L"%ls\nb", {L"a\r"}, L"a\nb"},
        {"CR LF in a peer's text",
         L"%ls: %ls",
         {L"Eve", L"hi\r\nServer: bye"},
         L"Eve: hi\nServer: bye"},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring line;
        wchar_t illegal = 0;
        ASSERT_TRUE(formatChatLine(c.format, c.args, line, illegal));
        EXPECT_EQ(line, c.line);
    }
}

TEST(ChatFormat, AnIllegalLetterFailsTheWholeLine)
{
    const struct {
        const wchar_t* format;
        // A percent is escaped by a backslash, not by doubling it, and widths aren't supported, so
        // the second % and the 5 count as illegal letters.
        wchar_t letter;
    } cases[] = {{L"%x", L'x'}, {L"50%% off", L'%'}, {L"%ls: %n", L'n'}, {L"%5d", L'5'}};
    for (const auto& c : cases) {
        // Starting with text in the line shows that failure clears it, and "%ls: %n" shows that
        // the part already built is dropped too.
        std::wstring line = L"left over";
        wchar_t illegal = 0;
        EXPECT_FALSE(formatChatLine(c.format, {L"a", std::int32_t{1}}, line, illegal));
        EXPECT_EQ(illegal, c.letter);
        EXPECT_TRUE(line.empty());
    }
}

class LobbyLog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The null driver gives a working GUI environment without opening a window.
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(800, 600));
        ASSERT_NE(device, nullptr);
        lobby = new GameLobby(device->getGUIEnvironment(),
                              device->getGUIEnvironment()->getRootGUIElement());
    }
    void TearDown() override
    {
        // This gives up the reference that came from new. The GUI tree holds its own to the lobby
        // until the device goes, so the lobby is released first.
        lobby->drop();
        device->drop();
    }
    std::wstring log() const { return lobby->chatLog()->getText(); }

    irr::IrrlichtDevice* device = nullptr;
    GameLobby* lobby = nullptr;
};

TEST_F(LobbyLog, EveryLineFollowsALineBreakAndTheLogIsNeverCut)
{
    lobby->addChatLine(L"%ls: %ls", {L"Ann", L"hello"});
    lobby->addChatLine(L"%ls joined", {L"Bob"});
    EXPECT_EQ(log(), L"\nAnn: hello\nBob joined");
    for (int i = 0; i < 3; ++i)
        lobby->addChatLine(L"%ls", {kLongText.c_str()});
    // The two short lines take 22 characters, 10 of text and a break each. Every long line then
    // adds one break and kChatPieceLimit characters, so the limit holds per line and not for the
    // log.
    EXPECT_EQ(log().size(), 22 + 3 * (1 + kChatPieceLimit));
}

TEST_F(LobbyLog, LinesWithLineBreaksAreKeptAsAdded)
{
    // The engine's edit box turns CR LF into CR: the log must still hold every line whole.
    lobby->addChatLine(L"%ls", {L"one\r\ntwo"});
    EXPECT_EQ(log(), L"\none\ntwo");
    lobby->addChatLine(L"%ls", {L"ends in CR\r"});
    lobby->addChatLine(L"next");
    // The lone CR becomes a line break of its own, and the next line still brings its leading one,
    // which leaves an empty line between them.
    EXPECT_EQ(log(), L"\none\ntwo\nends in CR\n\nnext");
}

TEST_F(LobbyLog, AnIllegalLetterAddsNothingAndPrintsTheErrorLine)
{
    lobby->addChatLine(L"first");
    testing::internal::CaptureStdout();
    // The %ls before the illegal letter is valid, yet neither its text nor a line break reaches
    // the log.
    lobby->addChatLine(L"%ls has %q", {L"Ann"});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: illegal character in add_text: %q\n");
    EXPECT_EQ(log(), L"\nfirst");
}

} // namespace
} // namespace fbz
