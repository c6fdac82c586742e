#pragma once

#include "charts/frets.h"

#include <SColor.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace irr::io
{
class IFileSystem;
}

namespace fbz
{

constexpr int kMenuColorCount = 21;
constexpr std::size_t kColorSetNameLength = 32;

// One named set of colours, one per fret. Set 0 of a group colours a whole note, tap or key;
// later sets colour the mesh parts whose cache name contains the set's name.
struct ColorSet {
    std::string name;
    std::array<irr::video::SColor, kFretCount> colors;
};

// The colour theme of data/theme.xml. Colours that the file did not give are empty.
struct Theme {
    std::array<std::optional<irr::video::SColor>, kMenuColorCount> menuColors;
    std::optional<irr::video::SColor> bgColor;
    std::optional<irr::video::SColor> fontColor;
    std::optional<irr::video::SColor> gridColor;
    std::vector<ColorSet> noteSets;
    std::vector<ColorSet> tapSets;
    std::vector<ColorSet> keySets;
};

// The attribute names of the menu_colors element, in the order of Theme::menuColors; they
// are also the names of the engine's skin colours.
extern const std::array<const char*, kMenuColorCount> kMenuColorNames;

// Reads path with the engine's XML reader into theme. Returns false only when the file cannot
// be opened as XML. Every colour attribute that an element lacks is named in missing (when
// given); a lacking colour of a numbered set takes the default of that set.
bool loadTheme(Theme& theme, irr::io::IFileSystem* fileSystem, const char* path,
               std::vector<std::string>* missing = nullptr);

// The menus' theme: data/theme.xml without defaults. When it cannot be read,
// "Failed to load data/theme.xml" goes to standard error and false is returned.
bool loadMenuTheme(Theme& theme, irr::io::IFileSystem* fileSystem);

// The play screen's theme: data/theme.xml completed from the defaults, with one line on
// standard error naming what the file lacked; the defaults when it cannot be read.
void loadPlayTheme(Theme& theme, irr::io::IFileSystem* fileSystem);

// Fills theme with the built-in play-screen colours.
void setThemeDefaults(Theme& theme);

// Completes a loaded theme from the defaults: each misc colour and each empty colour group
// that the highway needs. Appends what was filled in to missing.
void completeTheme(Theme& theme, std::vector<std::string>& missing);

// Parses a colour attribute: leading blanks, an optional 0x, then hexadecimal digits up to the
// first other character.
irr::video::SColor parseThemeColor(const wchar_t* text);

// The colour of fret in set 0 of a group, or opaque white when the group is empty.
irr::video::SColor firstSetColor(const std::vector<ColorSet>& sets, int fret);

} // namespace fbz
