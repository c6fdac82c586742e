/*
 * Reads colours from a theme's XML and supplies defaults for play. loadTheme passes each element
 * to a ThemeReader, which stores the colours it knows and notes absent attributes as
 * "element.attribute". Gaps are filled at two points: a fret missing from a numbered set takes its
 * default during reading, while missing single colours and whole groups are filled later by
 * completeTheme. The menu path takes the file as it is; the play path completes the theme and logs
 * one line listing what was lacking.
 */
#include "persistence/theme.h"

#include "persistence/xml_element_reader.h"
#include "platform/log/log_sink.h"

#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cwchar>
#include <string>

using irr::video::SColor;

namespace fbz
{

// The name at index i fills theme.menuColors[i], so the two must keep one order, that of
// Irrlicht's EGUI_DEFAULT_COLOR.
const std::array<const char*, kMenuColorCount> kMenuColorNames = {
    "EGDC_3D_DARK_SHADOW",  "EGDC_3D_SHADOW",
    "EGDC_3D_FACE",         "EGDC_3D_HIGH_LIGHT",
    "EGDC_3D_LIGHT",        "EGDC_ACTIVE_BORDER",
    "EGDC_ACTIVE_CAPTION",  "EGDC_APP_WORKSPACE",
    "EGDC_BUTTON_TEXT",     "EGDC_GRAY_TEXT",
    "EGDC_HIGH_LIGHT",      "EGDC_HIGH_LIGHT_TEXT",
    "EGDC_INACTIVE_BORDER", "EGDC_INACTIVE_CAPTION",
    "EGDC_TOOLTIP",         "EGDC_TOOLTIP_BACKGROUND",
    "EGDC_SCROLLBAR",       "EGDC_WINDOW",
    "EGDC_WINDOW_SYMBOL",   "EGDC_ICON",
    "EGDC_ICON_HIGH_LIGHT"};

namespace
{

// The set's number goes after the element prefix and the fret's after the attribute prefix: fret 3
// of the second note set is "note3" in "note_color_1".
struct GroupFormat {
    const char* element;   // "note_color_%d" and alike, without the number
    const char* attribute; // "note" or "key", followed by the fret number
};

const GroupFormat kNoteFormat{"note_color_", "note"};
const GroupFormat kTapFormat{"tap_color_", "note"};
const GroupFormat kKeyFormat{"key_color_", "key"};

ColorSet makeSet(const char* name, std::array<std::uint32_t, kFretCount> colors)
{
    ColorSet set{name, {}};
    for (int fret = 0; fret < kFretCount; ++fret)
        set.colors[fret] = SColor(colors[fret]);
    return set;
}

// Values are 0xAARRGGBB: green, red, yellow, blue and magenta by fret, each with alpha 0x96.
const std::array<std::uint32_t, kFretCount> kFretColors = {0x9600ff00, 0x96ff0000, 0x96ffff00,
                                                           0x960000ff, 0x96ff00ff};
const std::array<std::uint32_t, kFretCount> kWhite = {0x96ffffff, 0x96ffffff, 0x96ffffff,
                                                      0x96ffffff, 0x96ffffff};

std::vector<ColorSet> defaultNoteSets()
{
    return {makeSet("mesh1", kFretColors), makeSet("mesh2", kWhite)};
}

// The note defaults with the colours of the two mesh parts exchanged.
std::vector<ColorSet> defaultTapSets()
{
    return {makeSet("mesh1", kWhite), makeSet("mesh2", kFretColors)};
}

std::vector<ColorSet> defaultKeySets()
{
    return {makeSet("mesh1", {0x96009600, 0x96960000, 0x96969600, 0x96000096, 0x96960096}),
            makeSet("mesh2", {0x9600c800, 0x96c80000, 0x96c8c800, 0x960000c8, 0x96c800c8})};
}

// Widens byte by byte, which is right for ASCII; the element and attribute names passed in are
// ASCII.
std::wstring widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// The set's name as narrow text in the user's code page, at most kColorSetNameLength bytes.
std::string narrowName(const wchar_t* text)
{
    std::string name;
    std::mbstate_t state{};
    char buffer[MB_LEN_MAX];
    for (; *text; ++text) {
        std::size_t length = std::wcrtomb(buffer, *text, &state);
        // A character the code page lacks becomes '?'. The conversion state is unspecified after a
        // failure, so it is reset before the next character.
        if (length == static_cast<std::size_t>(-1)) {
            buffer[0] = '?';
            length = 1;
            state = std::mbstate_t{};
        }
        // Tested with the whole character's length, so the limit never cuts a multibyte character
        // in half.
        if (name.size() + length > kColorSetNameLength)
            break;
        name.append(buffer, length);
    }
    return name;
}

// Takes one element at a time and keeps its place only through the sizes of the theme's set lists.
// The theme and the list of missing items are held by reference and pointer and must outlive it;
// with a null list nothing is noted.
class ThemeReader
{
  public:
    ThemeReader(Theme& theme, std::vector<std::string>* missing) : theme_(theme), missing_(missing)
    {
    }

    void element(irr::io::IXMLReader& reader)
    {
        const std::wstring name = reader.getNodeName();
        if (name == L"misc_colors") {
            readColor(reader, "misc_colors", "bg_color", theme_.bgColor);
            readColor(reader, "misc_colors", "font_color", theme_.fontColor);
            readColor(reader, "misc_colors", "grid_color", theme_.gridColor);
        } else if (name == L"menu_colors") {
            for (int i = 0; i < kMenuColorCount; ++i)
                readColor(reader, "menu_colors", kMenuColorNames[i], theme_.menuColors[i]);
        } else {
            // The three prefixes differ, so at most one of these calls takes the element and the
            // others return at once.
            readSet(reader, name, kNoteFormat, theme_.noteSets, defaultNoteSets());
            readSet(reader, name, kTapFormat, theme_.tapSets, defaultTapSets());
            readSet(reader, name, kKeyFormat, theme_.keySets, defaultKeySets());
        }
    }

  private:
    void readColor(irr::io::IXMLReader& reader, const std::string& element, const char* attribute,
                   std::optional<SColor>& color)
    {
        // An absent attribute leaves the colour as it was, which completeTheme later recognises by
        // its being unset.
        const wchar_t* value = reader.getAttributeValue(widen(attribute).c_str());
        if (value)
            color = parseThemeColor(value);
        else
            report(element, attribute);
    }

    // Numbered sets are matched in sequence: only the element with the next number counts.
    void readSet(irr::io::IXMLReader& reader, const std::wstring& name, const GroupFormat& format,
                 std::vector<ColorSet>& sets, const std::vector<ColorSet>& defaults)
    {
        // The number expected is the count of sets held so far: after sets 0 and 1 only
        // "note_color_2" is taken, and a file that goes from 0 to 2 ends with one set. A theme
        // that already holds sets continues from their count rather than from 0.
        const std::string element = format.element + std::to_string(sets.size());
        if (name != widen(element.c_str()))
            return;
        // Sets beyond the defaults use the last default: set 3 with two defaults takes index 1.
        // The list of defaults must not be empty.
        const ColorSet& fallback = defaults[std::min(sets.size(), defaults.size() - 1)];
        ColorSet set{};
        for (int fret = 0; fret < kFretCount; ++fret) {
            const std::string attribute = format.attribute + std::to_string(fret);
            const wchar_t* value = reader.getAttributeValue(widen(attribute.c_str()).c_str());
            if (value) {
                set.colors[fret] = parseThemeColor(value);
            } else {
                set.colors[fret] = fallback.colors[fret];
                report(element, attribute);
            }
        }
        // A set without a name colours no mesh part by name.
        if (const wchar_t* value = reader.getAttributeValue(L"name"))
            set.name = narrowName(value);
        else
            report(element, "name");
        // Adding the set also moves the expected number on by one.
        sets.push_back(set);
    }

    void report(const std::string& element, const std::string& attribute)
    {
        if (missing_)
            missing_->push_back(element + "." + attribute);
    }

    Theme& theme_;
    std::vector<std::string>* missing_;
};

} // namespace

// Reads hexadecimal digits up to the first other character, after optional blanks and "0x".
// "0x96ff0000" gives red with alpha 0x96, and text without digits gives 0, a fully transparent
// black. The text must not be null.
SColor parseThemeColor(const wchar_t* text)
{
    while (*text == L' ' || *text == L'\t' || *text == L'\n' || *text == L'\r')
        ++text;
    if (text[0] == L'0' && (text[1] == L'x' || text[1] == L'X'))
        text += 2;
    std::uint32_t value = 0;
    for (;; ++text) {
        const wchar_t c = *text;
        std::uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<std::uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<std::uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<std::uint32_t>(c - L'A' + 10);
        else
            break;
        // Each digit pushes the earlier ones up four bits, so with more than eight digits only the
        // last eight remain.
        value = (value << 4) | digit;
    }
    return SColor(value);
}

// False means the reader could not be opened, and the theme is then unchanged. Otherwise the
// elements are added to what the theme already holds.
bool loadTheme(Theme& theme, irr::io::IFileSystem* fileSystem, const char* path,
               std::vector<std::string>* missing)
{
    // The guarded reader: a damaged theme file must not crash start-up.
    irr::io::IXMLReader* reader = openGuardedXmlReader(fileSystem, path);
    if (!reader)
        return false;
    ThemeReader themeReader(theme, missing);
    while (reader->read()) {
        // Elements are taken at any depth, since neither their parent nor the root's name is
        // looked at.
        if (reader->getNodeType() == irr::io::EXN_ELEMENT)
            themeReader.element(*reader);
    }
    reader->drop();
    return true;
}

// Colours the file does not give are neither filled in nor logged here; only a file that cannot be
// opened is.
bool loadMenuTheme(Theme& theme, irr::io::IFileSystem* fileSystem)
{
    if (loadTheme(theme, fileSystem, "data/theme.xml"))
        return true;
    consoleLog().write(LogStream::Error, "Failed to load data/theme.xml");
    return false;
}

void loadPlayTheme(Theme& theme, irr::io::IFileSystem* fileSystem)
{
    std::vector<std::string> missing;
    if (!loadTheme(theme, fileSystem, "data/theme.xml", &missing)) {
        setThemeDefaults(theme);
        return;
    }
    // Must come before the test for an empty list, because it adds the colours and groups whose
    // elements are absent altogether.
    completeTheme(theme, missing);
    if (missing.empty())
        return;
    // The highway needs every colour: what the file lacks comes from the defaults.
    std::string line = "data/theme.xml lacks";
    for (std::size_t i = 0; i < missing.size(); ++i)
        line += (i ? ", " : " ") + missing[i];
    consoleLog().write(LogStream::Error, line + "; using the default colours for them");
}

// Sets the three single colours and the three groups, replacing any sets already read; the menu
// colours are not touched.
void setThemeDefaults(Theme& theme)
{
    theme.bgColor = SColor(0x96000000);
    theme.fontColor = SColor(0x9bffffff);
    theme.gridColor = SColor(0xf0b43232);
    theme.noteSets = defaultNoteSets();
    theme.tapSets = defaultTapSets();
    theme.keySets = defaultKeySets();
}

void completeTheme(Theme& theme, std::vector<std::string>& missing)
{
    Theme defaults;
    setThemeDefaults(defaults);
    auto completeColor = [&](std::optional<SColor>& color, const std::optional<SColor>& fallback,
                             const char* name) {
        if (!color) {
            color = fallback;
            const std::string item = std::string("misc_colors.") + name;
            // If misc_colors is in the file but lacks the attribute, readColor has already noted
            // it; if the element is absent, nothing has. The search keeps the first case from
            // being listed twice.
            if (std::find(missing.begin(), missing.end(), item) == missing.end())
                missing.push_back(item);
        }
    };
    completeColor(theme.bgColor, defaults.bgColor, "bg_color");
    completeColor(theme.fontColor, defaults.fontColor, "font_color");
    completeColor(theme.gridColor, defaults.gridColor, "grid_color");
    auto completeGroup = [&](std::vector<ColorSet>& sets, std::vector<ColorSet>& fallback,
                             const char* element) {
        // A single set is enough to leave a group alone. The item added is the bare element name,
        // which the reader never notes, so no search for a duplicate is needed.
        if (sets.empty()) {
            sets = fallback;
            missing.push_back(element);
        }
    };
    completeGroup(theme.noteSets, defaults.noteSets, "note_color_0");
    completeGroup(theme.tapSets, defaults.tapSets, "tap_color_0");
    completeGroup(theme.keySets, defaults.keySets, "key_color_0");
}

// Opaque white stands for a missing set or a fret outside 0 to kFretCount - 1, so callers need not
// check either.
SColor firstSetColor(const std::vector<ColorSet>& sets, int fret)
{
    if (sets.empty() || fret < 0 || fret >= kFretCount)
        return SColor(0xffffffff);
    return sets.front().colors[fret];
}

} // namespace fbz
