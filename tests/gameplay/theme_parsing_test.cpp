/*
 * Checks how a theme file becomes a Theme: colours are parsed from text, elements are read into
 * optional colours and numbered sets, and gaps are filled from the defaults. The fixture writes
 * XML to data/theme.xml and loads it through the device's file system, so the real reader is
 * exercised. Loading and completing are separate steps, joined by a list of what was missing. The
 * menus and the play screen differ on failure: the first leave their theme empty, the second takes
 * the defaults.
 */
#include "theme_fixture.h"

#include "persistence/theme.h"

namespace fbz
{
namespace
{

using irr::video::SColor;

// Leading blanks and an optional 0x in either case are skipped, then digits are read up to the
// first character that is not hexadecimal. So "96ffzz00" stops at the z and gives 0x96ff, with no
// padding to eight digits, and text without a leading digit gives 0.
TEST(ThemeColor, ReadsHexadecimalArgbLikeTheFilesWriteIt)
{
    struct Case {
        const wchar_t* text;
        irr::u32 value;
    } cases[] = {
        {L"ff00ff00", 0xff00ff00},
        {L"0x9600ff00", 0x9600ff00},
        {L"  0X96ABCDEF", 0x96abcdef},
        {L"\t 12", 0x12},
        {L"96ffzz00", 0x96ff},
        {L"", 0},
        {L"0x", 0},
        {L"nothing", 0},
        {L" 0xdeadbeef ", 0xdeadbeef},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseThemeColor(c.text).color, c.value) << "text \"" << c.text << "\"";
}

class ThemeFileTest : public DataDirTest
{
  protected:
    // Each call overwrites the same file but loads into the same theme. Without a list the caller
    // learns only whether the load succeeded, not what the file lacked.
    bool load(const std::string& xml, std::vector<std::string>* missing = nullptr)
    {
        writeFile("data/theme.xml", xml);
        return loadTheme(theme, device->getFileSystem(), "data/theme.xml", missing);
    }

    // Starts empty, with no defaults, so a test can tell a colour that was read from one that was
    // never given. A test that loads several files assigns a new Theme in between.
    Theme theme;
};

// The three values use three notations, with 0x, without it and after a blank, so the tests that
// include this element also cover the colour parser.
const char* const kMisc =
    R"(<misc_colors bg_color="0x11223344" font_color="ffffffff" grid_color=" 80808080"/>)";

// A set is taken only when its number equals the count of sets already held. Key set 1 is refused
// while there are none, set 0 is then accepted, and the second set 1 fits because the count is now
// 1. The names tell which of the two elements was kept.
TEST_F(ThemeFileTest, NumberedSetsCountOnlyInSequence)
{
    ASSERT_TRUE(
        load(std::string("<theme>") + kMisc +
             R"(<note_color_0 note0="1" note1="2" note2="3" note3="4" note4="5" name="body"/>
<note_color_2 note0="9" note1="9" note2="9" note3="9" note4="9" name="late"/>
<key_color_1 key0="1" key1="1" key2="1" key3="1" key4="1" name="early"/>
<key_color_0 key0="a" key1="b" key2="c" key3="d" key4="e" name="button"/>
<key_color_1 key0="f" key1="f" key2="f" key3="f" key4="f" name="ring"/>
</theme>)"));
    ASSERT_EQ(theme.noteSets.size(), 1u) << "set 2 without set 1 is ignored";
    EXPECT_EQ(theme.noteSets[0].name, "body");
    EXPECT_EQ(theme.noteSets[0].colors[4], SColor(5));
    ASSERT_EQ(theme.keySets.size(), 2u) << "set 1 before set 0 is ignored";
    EXPECT_EQ(theme.keySets[0].name, "button");
    EXPECT_EQ(theme.keySets[1].name, "ring");
    EXPECT_EQ(theme.keySets[1].colors[0], SColor(0xf));
    EXPECT_TRUE(theme.tapSets.empty());
    EXPECT_EQ(theme.gridColor, SColor(0x80808080));
}

// Replacement works by attribute: the second menu element gives only the 3D face, index 2, and the
// window colour from the first survives.
TEST_F(ThemeFileTest, ALaterMiscOrMenuElementReplacesTheEarlierColours)
{
    ASSERT_TRUE(load(std::string("<a>") + kMisc +
                     R"(<b><misc_colors bg_color="1" font_color="2" grid_color="3"/></b>
<menu_colors EGDC_3D_FACE="0xff102030" EGDC_WINDOW="0xff405060"/>
<menu_colors EGDC_3D_FACE="0xff000001"/></a>)"));
    EXPECT_EQ(theme.bgColor, SColor(1)) << "nesting does not matter";
    EXPECT_EQ(theme.fontColor, SColor(2));
    EXPECT_EQ(theme.gridColor, SColor(3));
    EXPECT_EQ(theme.menuColors[2], SColor(0xff000001));
    EXPECT_EQ(theme.menuColors[17], SColor(0xff405060)) << "EGDC_WINDOW is the 18th colour";
    EXPECT_FALSE(theme.menuColors[0].has_value()) << "colours never given stay empty";
}

// The name has 26 letters and 10 digits, 36 characters in all, so the cut leaves the letters and
// the digits 0 to 5.
TEST_F(ThemeFileTest, SetNamesAreCutTo32Characters)
{
    ASSERT_TRUE(load(R"(<tap_color_0 note0="1" note1="1" note2="1" note3="1" note4="1"
        name="abcdefghijklmnopqrstuvwxyz0123456789"/>)"));
    ASSERT_EQ(theme.tapSets.size(), 1u);
    EXPECT_EQ(theme.tapSets[0].name, "abcdefghijklmnopqrstuvwxyz012345");
}

// For an element that is present the list names the single attributes it lacks. For a kind of set
// that is absent altogether it names just number 0, although completing the theme adds two sets.
TEST_F(ThemeFileTest, AnIncompleteFileIsCompletedFromTheDefaultsAndSaysWhat)
{
    std::vector<std::string> missing;
    ASSERT_TRUE(load(R"(<misc_colors bg_color="1" grid_color="3"/>
<note_color_0 note0="1" note1="2" note3="4" note4="5"/>)",
                     &missing));
    completeTheme(theme, missing);
    Theme defaults;
    setThemeDefaults(defaults);
    EXPECT_EQ(theme.bgColor, SColor(1));
    EXPECT_EQ(theme.fontColor, defaults.fontColor);
    EXPECT_EQ(theme.noteSets[0].colors[2], defaults.noteSets[0].colors[2]);
    EXPECT_EQ(theme.noteSets[0].name, "") << "an unnamed set colours no part by name";
    EXPECT_EQ(theme.tapSets.size(), 2u);
    EXPECT_EQ(theme.keySets[1].colors[0], SColor(0x9600c800));
    EXPECT_EQ(missing,
              (std::vector<std::string>{"misc_colors.font_color", "note_color_0.note2",
                                        "note_color_0.name", "tap_color_0", "key_color_0"}));
}

// The fixture's data folder is fresh and nothing is written to it. The first load runs before the
// capture, so the expected text is that of the menu loader alone.
TEST_F(ThemeFileTest, AMissingFileLeavesTheThemeUntouchedAndTheMenusSayIt)
{
    EXPECT_FALSE(loadTheme(theme, device->getFileSystem(), "data/theme.xml"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(loadMenuTheme(theme, device->getFileSystem()));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Failed to load data/theme.xml\n");
    EXPECT_FALSE(theme.bgColor.has_value()) << "the menus' theme gets no defaults";
    EXPECT_TRUE(theme.noteSets.empty());
}

TEST_F(ThemeFileTest, DamagedFilesNeverCrashTheLoader)
{
    const std::string whole =
        std::string("<theme>") + kMisc +
        R"(<note_color_0 note0="1" note1="2" note2="3" note3="4" note4="5" name="body"/></theme>)";
    const std::string cases[] = {
        "<!x>" + whole,
        whole + "<!>",
        whole.substr(0, whole.size() / 2),
        whole.substr(0, 9) + "<!-- open",
        std::string("\xff\xfe<\0!\0x\0>\0", 10),
    };
    for (const std::string& xml : cases) {
        SCOPED_TRACE(xml);
        theme = Theme();
        // The result is ignored on purpose, as a damaged file may load or fail; what counts is
        // that the call returns.
        load(xml);
    }
    theme = Theme();
    ASSERT_TRUE(load(cases[0]));
    EXPECT_EQ(theme.gridColor, SColor(0x80808080)) << "the text after a short declaration is read";
}

TEST_F(ThemeFileTest, BigEndianFilesAreUnreadableAndTheMenusSayIt)
{
    // The engine's reader reads big-endian text out of bounds; these crashed start-up.
    const std::string cases[] = {
        std::string("\xfe\xff\0<\x04\x8d\xff\xc1", 8),
        std::string("\0\0\xfe\xff\0\0\0<", 8),
    };
    for (const std::string& bytes : cases) {
        writeFile("data/theme.xml", bytes);
        // The capture spans both loaders while the expected text holds each line once, so the two
        // calls together must not report the problem twice.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(loadMenuTheme(theme, device->getFileSystem()));
        Theme play;
        loadPlayTheme(play, device->getFileSystem());
        const std::string errors = testing::internal::GetCapturedStderr();
        // The byte order mark tells the cases apart: UTF-32BE starts with two zero bytes, UTF-16BE
        // with fe ff.
        const char* encoding = bytes[0] == '\0' ? "UTF-32BE" : "UTF-16BE";
        EXPECT_EQ(errors, std::string("data/theme.xml is in ") + encoding +
                              ", which cannot be read; save it as UTF-8 or UTF-16LE\n"
                              "Failed to load data/theme.xml\n");
        EXPECT_FALSE(theme.bgColor.has_value()) << "the menus' theme gets no defaults";
        Theme defaults;
        setThemeDefaults(defaults);
        EXPECT_EQ(play.gridColor, defaults.gridColor) << "the play screen uses the defaults";
    }
}

// These values fix the built-in look, so changing a default means changing it here. They are ARGB,
// with 0x96 as the alpha of the set colours. No device or file is needed, since the defaults come
// from code alone.
TEST(ThemeDefaults, GiveThePlayScreenEveryColour)
{
    Theme theme;
    setThemeDefaults(theme);
    EXPECT_EQ(theme.bgColor, SColor(0x96000000));
    EXPECT_EQ(theme.fontColor, SColor(0x9bffffff));
    EXPECT_EQ(theme.gridColor, SColor(0xf0b43232));
    ASSERT_EQ(theme.noteSets.size(), 2u);
    EXPECT_EQ(theme.noteSets[0].name, "mesh1");
    EXPECT_EQ(theme.noteSets[0].colors[4], SColor(0x96ff00ff));
    EXPECT_EQ(theme.noteSets[1].colors[0], SColor(0x96ffffff));
    EXPECT_EQ(theme.tapSets[0].colors[0], SColor(0x96ffffff));
    EXPECT_EQ(theme.tapSets[1].colors[3], SColor(0x960000ff));
    EXPECT_EQ(theme.keySets[0].colors[2], SColor(0x96969600));
    EXPECT_EQ(theme.keySets[1].name, "mesh2");
    EXPECT_EQ(theme.keySets[1].colors[4], SColor(0x96c800c8));
}

} // namespace
} // namespace fbz
