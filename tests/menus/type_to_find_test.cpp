// Typing the first letters of a song in the chooser's list: the rule on plain data, and the
// chooser moving its selection as a single click would.
#include "chooser_fixture.h"
#include "menus/type_to_find.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fbz
{
namespace
{

TEST(TypeToFind, TheFirstRowWhoseNameOrTitleStartsWithTheLetters)
{
    // The two lists run in parallel by row, and titles may be shorter: row 5 has a name but no
    // title entry, so the search must not read past the end of titles.
    const std::vector<std::wstring> names = {L"..",       L"armygeddon", L"chaos_god",
                                             L"Feelings", L"zz-mixtape", L"Metal madness"};
    const std::vector<std::wstring> titles = {L"", L"Armygeddon", L"Chaos God", L"", L"Zebra Ride"};
    // Either text may match, regardless of case: "chaos g" fits only the title of row 2 and
    // "chaos_" only its name. Empty input finds nothing, although it is a prefix of everything.
    const struct {
        const wchar_t* typed;
        int row;
    } cases[] = {
        {L"c", 2},           {L"CHAOS", 2}, {L"chaos g", 2}, {L"chaos_", 2},  {L"f", 3},
        {L"zeb", 4},         {L"zz", 4},    {L"m", 5},       {L"metal m", 5}, {L"x", -1},
        {L"chaos gods", -1}, {L"", -1},     {L".", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(findTypedRow(names, titles, c.typed), c.row) << std::wstring(c.typed).size();
}

TEST(TypeToFind, LettersInQuickSuccessionMakeOnePrefixAndAPauseStartsAnew)
{
    // The pause is measured from the previous letter, not the first, and a gap of exactly
    // kTypingPauseMs still joins. The last letter comes 1001 ms after the one before it and starts
    // a new prefix.
    TypedPrefix typed;
    EXPECT_EQ(typeLetter(typed, L'c', 1000), L"c");
    EXPECT_EQ(typeLetter(typed, L'h', 1500), L"ch");
    EXPECT_EQ(typeLetter(typed, L'a', 1500 + kTypingPauseMs), L"cha");
    EXPECT_EQ(typeLetter(typed, L'm', 2501 + kTypingPauseMs), L"m") << "after a pause";
    TypedPrefix wrapping;
    // Unsigned subtraction gives 0x10 - 0xFFFFFF00 = 0x110, or 272 ms, so the letters still belong
    // together.
    typeLetter(wrapping, L'a', 0xFFFFFF00u);
    EXPECT_EQ(typeLetter(wrapping, L'b', 0x10), L"ab") << "the clock wraps";
}

class ChooserTyping : public test::Chooser
{
  protected:
    void SetUp() override
    {
        // The songs are written before the chooser opens, and each temporary stream closes its
        // file at the end of its statement. The list needs the focus, because typeIntoList turns
        // letters away without it.
        Chooser::SetUp();
        addSong("aa-first", {{0}, {}});
        chaos = addSong("chaos_god", {{0}, {}});
        std::ofstream(chaos + "/song.ini") << "[song]\nname = Chaos God\n";
        zebra = addSong("zz-mixtape", {{0}, {}});
        std::ofstream(zebra + "/song.ini") << "[song]\nname = Zebra Ride\n";
        openChooser();
        chooser->setVisible(true);
        environment->setFocus(chooser->directoryList());
    }
    std::string chaos;
    std::string zebra;
};

TEST_F(ChooserTyping, TypedLettersSelectTheSongByFolderOrTitle)
{
    EXPECT_TRUE(chooser->typeIntoList(L'z', 1000));
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), zebra) << "by folder name";
    EXPECT_STREQ(chooser->getText(), L"Selected zz-mixtape");
    EXPECT_TRUE(chooser->typeIntoList(L'C', 5000));
    EXPECT_TRUE(chooser->typeIntoList(L'h', 5100));
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), chaos);
    // The folder zz-mixtape does not begin with "ze", so only the title Zebra Ride can match the
    // two letters.
    EXPECT_TRUE(chooser->typeIntoList(L'Z', 9000));
    EXPECT_TRUE(chooser->typeIntoList(L'e', 9100));
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), zebra) << "by title";
    // The letter is still taken, so true means that the key was used, not that a song was found.
    EXPECT_TRUE(chooser->typeIntoList(L'q', 20000));
    EXPECT_EQ(std::string(chooser->getDirectoryName().c_str()), zebra) << "no match: stays";
}

TEST_F(ChooserTyping, KeysOutsideTheListOrNoLettersGoTheirUsualWay)
{
    // False leaves the key to its normal handling, and none of the three calls may change the
    // selection.
    EXPECT_FALSE(chooser->typeIntoList(L'\r', 1000)) << "Return";
    EXPECT_FALSE(chooser->typeIntoList(0, 1000)) << "a key without a letter";
    environment->removeFocus(chooser->directoryList());
    EXPECT_FALSE(chooser->typeIntoList(L'c', 1000));
    EXPECT_FALSE(chooser->hasChosenDirectory());
}

} // namespace
} // namespace fbz
