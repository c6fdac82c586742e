#pragma once
// The bytes of song_db.xml: UTF-16LE text, an XML header, then one unclosed start tag per song
// named by its id: <1234567890 dir="..." guit_very_easy="0" ... game_play_rating="0">
#include "charts/play_choices.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

constexpr int kSongValueCount = 10;
constexpr int kSongRatingIndex = 8;
constexpr int kGamePlayRatingIndex = 9;

// The value index of the best score of an instrument at a difficulty: guitar's four, then bass's.
constexpr int highscoreIndex(std::int32_t instrument, std::int32_t difficulty)
{
    return instrument * kDifficultyCount + difficulty;
}
static_assert(highscoreIndex(kInstrumentCount, 0) == kSongRatingIndex,
              "the ratings follow the best scores");
// Attribute names of the ten numbers, by value index (4 x instrument + difficulty, then the
// two ratings).
extern const char* const kSongValueNames[kSongValueCount];

struct SongEntry {
    std::uint32_t id = 0;
    std::u16string dir;
    std::int32_t values[kSongValueCount] = {};
};

// The file's text as UTF-16 code units, when it is a song database file: empty, or UTF-16LE
// with the byte-order mark FF FE or (a file appended to after it vanished) without one.
struct SongDbText {
    bool isSongDatabase = false;
    std::size_t textStart = 0; // byte offset of the first code unit (after the mark)
    std::u16string units;
};

SongDbText decodeSongDb(const std::vector<std::uint8_t>& bytes);

// What a new file holds: the mark FF FE, the XML declaration and a line break.
std::vector<std::uint8_t> songDbHeader();

// One entry's start tag in UTF-16LE bytes. The directory is written with character references
// for '"', '<', '>' and '&', so no directory name can end the attribute or the tag.
std::vector<std::uint8_t> encodeSongEntry(std::uint32_t id, const std::u16string& directory,
                                          const std::int32_t (&values)[kSongValueCount]);

// The code-unit range [begin, end) of the first start tag named exactly `name`, its '<' to its
// '>' inclusive, skipping quoted attribute values and comments; false when there is none.
bool findStartTag(const std::u16string& units, const std::u16string& name, std::size_t& begin,
                  std::size_t& end);

// Narrow text in the process locale to UTF-16 and back. Bytes the locale cannot decode are
// kept as lone surrogates and turned back into the same bytes, so every directory name
// survives the round trip.
std::u16string narrowToUtf16(const std::string& text);
std::string utf16ToNarrow(const std::u16string& units);

std::u16string asciiToUtf16(const std::string& text);

} // namespace fbz
