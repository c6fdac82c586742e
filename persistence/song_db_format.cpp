/*
 * Translates the song database between file bytes, UTF-16 units and the locale's multibyte text.
 * For reading, decodeSongDb turns bytes into units, findStartTag locates an entry in them and
 * utf16ToNarrow gives back a directory; for writing, narrowToUtf16 and encodeSongEntry go the
 * other way. The functions share no state of their own, but both text conversions depend on the
 * current C locale, so a directory only survives the round trip if that locale stays the same.
 */
#include "persistence/song_db_format.h"

#include <climits>
#include <cwchar>

namespace fbz
{

// The position is the value index, 4 x instrument + difficulty: "bass_hard" is 4 x 1 + 3 = 7. The
// ratings follow at 8 and 9, so reordering the names would move stored scores.
const char* const kSongValueNames[kSongValueCount] = {
    "guit_very_easy", "guit_easy",   "guit_medium", "guit_hard",   "bass_very_easy",
    "bass_easy",      "bass_medium", "bass_hard",   "song_rating", "game_play_rating"};

namespace
{

constexpr char16_t kHighSurrogateFirst = 0xD800;
constexpr char16_t kLowSurrogateFirst = 0xDC00;
constexpr char16_t kSurrogateEnd = 0xE000;
// A byte the locale cannot decode is kept as the lone low surrogate U+DC00 + byte, which no
// valid text holds, and turned back into that byte when read.
constexpr char16_t kEscapedByteFirst = 0xDC00;
constexpr char kXmlDeclaration[] = "<?xml version=\"1.0\"?>\n";

// Low byte first whatever the host's byte order: 'A' becomes 41 00.
void appendUnit(std::vector<std::uint8_t>& bytes, char16_t unit)
{
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
}

void appendAscii(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    for (char c : text)
        appendUnit(bytes, static_cast<char16_t>(static_cast<unsigned char>(c)));
}

// Escapes what could end the double-quoted value or look like markup. An apostrophe can stay as it
// is, and so can the lone surrogates that stand for undecodable bytes.
void appendEscaped(std::vector<std::uint8_t>& bytes, const std::u16string& text)
{
    for (char16_t unit : text) {
        switch (unit) {
        case u'"':
            appendAscii(bytes, "&quot;");
            break;
        case u'<':
            appendAscii(bytes, "&lt;");
            break;
        case u'>':
            appendAscii(bytes, "&gt;");
            break;
        case u'&':
            appendAscii(bytes, "&amp;");
            break;
        default:
            appendUnit(bytes, unit);
        }
    }
}

// Without this test a search for song 12 would also stop at song 123.
bool isNameEnd(char16_t unit)
{
    return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == u'>' ||
           unit == u'/';
}

// Index just past the '>' that ends the tag starting at `from`, outside quoted values.
std::size_t tagEnd(const std::u16string& units, std::size_t from)
{
    // The quote character that is open, or 0 outside a value. In dir="a>b" the first '>' is
    // therefore skipped.
    char16_t quote = 0;
    for (std::size_t i = from; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (quote != 0) {
            if (unit == quote)
                quote = 0;
        } else if (unit == u'"' || unit == u'\'') {
            quote = unit;
        } else if (unit == u'>') {
            return i + 1;
        }
    }
    // An unfinished tag reaches to the end of the text.
    return units.size();
}

} // namespace

SongDbText decodeSongDb(const std::vector<std::uint8_t>& bytes)
{
    SongDbText text;
    // An odd size cannot be whole units. Ruling it out here also guarantees that non-empty input
    // has the bytes[1] read below.
    if (bytes.size() % 2 != 0)
        return text;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        text.textStart = 2;
    else if (!bytes.empty() && bytes[1] != 0)
        return text; // neither UTF-16LE with its mark nor a line that starts in ASCII
    // Empty input gets here too and counts as a database without entries.
    text.isSongDatabase = true;
    text.units.reserve((bytes.size() - text.textStart) / 2);
    for (std::size_t i = text.textStart; i + 1 < bytes.size(); i += 2)
        text.units.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

std::vector<std::uint8_t> songDbHeader()
{
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    appendAscii(bytes, kXmlDeclaration);
    return bytes;
}

// Yields one start tag named by the decimal id, with no byte order mark or line break, so it can
// be placed between other entries.
std::vector<std::uint8_t> encodeSongEntry(std::uint32_t id, const std::u16string& directory,
                                          const std::int32_t (&values)[kSongValueCount])
{
    std::vector<std::uint8_t> bytes;
    appendAscii(bytes, "<" + std::to_string(id) + " dir=\"");
    appendEscaped(bytes, directory);
    appendAscii(bytes, "\"");
    for (int i = 0; i < kSongValueCount; ++i)
        appendAscii(bytes, std::string(" ") + kSongValueNames[i] + "=\"" +
                               std::to_string(values[i]) + "\"");
    appendAscii(bytes, ">");
    return bytes;
}

// Finds the first match. begin is the index of its '<' and end lies just past its '>', both
// counted in units, not bytes; on false neither is set.
bool findStartTag(const std::u16string& units, const std::u16string& name, std::size_t& begin,
                  std::size_t& end)
{
    static const std::u16string kCommentStart = u"<!--";
    static const std::u16string kCommentEnd = u"-->";
    std::size_t i = 0;
    while (i < units.size()) {
        if (units[i] != u'<') {
            ++i;
            continue;
        }
        // Comments are skipped whole, so an entry inside one is not found. If a comment never
        // closes, the rest of the text belongs to it and the search ends.
        if (units.compare(i, kCommentStart.size(), kCommentStart) == 0) {
            const std::size_t close = units.find(kCommentEnd, i + kCommentStart.size());
            if (close == std::u16string::npos)
                return false;
            i = close + kCommentEnd.size();
            continue;
        }
        const std::size_t nameEnd = i + 1 + name.size();
        if (units.compare(i + 1, name.size(), name) == 0 &&
            (nameEnd == units.size() || isNameEnd(units[nameEnd]))) {
            begin = i;
            end = tagEnd(units, nameEnd);
            return true;
        }
        // Jumping over the whole tag keeps a '<' inside a quoted value from being taken for a new
        // tag.
        i = tagEnd(units, i + 1);
    }
    return false;
}

std::u16string narrowToUtf16(const std::string& text)
{
    std::u16string units;
    std::mbstate_t state{};
    std::size_t at = 0;
    while (at < text.size()) {
        wchar_t c = 0;
        std::size_t used = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
        // Covers illegal and cut-off sequences. Surrogate values are refused as well, so that a
        // lone low surrogate in the result can only be an escaped byte: 0xE9 becomes U+DCE9.
        const bool invalid = used == static_cast<std::size_t>(-1) ||
                             used == static_cast<std::size_t>(-2) ||
                             static_cast<std::uint32_t>(c) > 0x10FFFF ||
                             (c >= kHighSurrogateFirst && c < kSurrogateEnd);
        if (invalid) {
            units.push_back(
                static_cast<char16_t>(kEscapedByteFirst + static_cast<unsigned char>(text[at])));
            // The failed call may leave the state unusable, so decoding starts afresh one byte
            // further on.
            state = std::mbstate_t{};
            ++at;
            continue;
        }
        // mbrtowc reports 0 for a NUL; without this step the loop would never move on.
        if (used == 0)
            used = 1; // an embedded NUL
        const std::uint32_t code = static_cast<std::uint32_t>(c);
        // Example: U+1F3B8 less 0x10000 is 0xF3B8. Its upper ten bits, 0x3C, give D83C and its
        // lower ten, 0x3B8, give DFB8.
        if (code >= 0x10000) {
            units.push_back(static_cast<char16_t>(kHighSurrogateFirst + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(kLowSurrogateFirst + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        at += used;
    }
    return units;
}

std::string utf16ToNarrow(const std::u16string& units)
{
    std::string text;
    std::mbstate_t state{};
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t code = units[i];
        // Only unpaired units reach this test, because the low half of a pair is consumed together
        // with its high half below.
        if (code >= kEscapedByteFirst && code < kEscapedByteFirst + 0x100) {
            text.push_back(static_cast<char>(code - kEscapedByteFirst));
            continue;
        }
        if (code >= kHighSurrogateFirst && code < kLowSurrogateFirst && i + 1 < units.size() &&
            units[i + 1] >= kLowSurrogateFirst && units[i + 1] < kSurrogateEnd) {
            code = 0x10000 + ((code - kHighSurrogateFirst) << 10) +
                   (units[i + 1] - kLowSurrogateFirst);
            ++i;
        }
        char bytes[MB_LEN_MAX];
        std::size_t count = std::wcrtomb(bytes, static_cast<wchar_t>(code), &state);
        // A character the locale cannot express becomes '?', so that text is not reversible. The
        // state is reset because it is unspecified after an error.
        if (count == static_cast<std::size_t>(-1)) {
            bytes[0] = '?';
            count = 1;
            state = std::mbstate_t{};
        }
        text.append(bytes, count);
    }
    return text;
}

// For ASCII only: where char is signed, a byte above 0x7F would widen to a unit of 0xFF80 or more.
std::u16string asciiToUtf16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

} // namespace fbz
