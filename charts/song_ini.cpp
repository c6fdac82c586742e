/*
 * Turns the bytes of a song.ini into a SongInfo, and UTF-8 text into wide strings. The text loses
 * its byte order mark, is brought to valid UTF-8 and is then read line by line; only entries under
 * a [song] heading reach applyEntry, which fills the matching field. The conversion has to come
 * before the fields are filled, because copyText stops at the first invalid sequence. Entries that
 * are unknown or malformed are passed over without an error.
 */
#include "charts/song_ini.h"

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace fbz
{
namespace
{

const char kByteOrderMark[] = "\xEF\xBB\xBF";
constexpr std::size_t kByteOrderMarkSize = 3;
constexpr wchar_t kReplacementCharacter = 0xFFFD;
// song.ini files are small; a larger file is read up to here.
constexpr std::size_t kMaxSongIniSize = 1 << 20;

bool isBlank(char c)
{
    // The carriage return counts as blank, so lines that end in CR LF lose it when they are
    // trimmed.
    return c == ' ' || c == '\t' || c == '\r';
}

std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && isBlank(*begin))
        ++begin;
    while (end > begin && isBlank(end[-1]))
        --end;
    return std::string(begin, end);
}

// Changes ASCII letters only, which leaves the bytes of longer UTF-8 sequences intact.
std::string lowered(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// The length of the UTF-8 sequence at `p`, 0 when it is no valid sequence.
std::size_t utf8SequenceLength(const unsigned char* p, const unsigned char* end)
{
    // The first byte is read without a bounds check, so p must lie before end.
    std::size_t length = 0;
    if (p[0] < 0x80)
        return 1;
    // 0xC0 and 0xC1 fit the bit pattern but could only encode ASCII in two bytes, which UTF-8
    // forbids.
    if ((p[0] & 0xE0) == 0xC0 && p[0] >= 0xC2)
        length = 2;
    else if ((p[0] & 0xF0) == 0xE0)
        length = 3;
    else if ((p[0] & 0xF8) == 0xF0 && p[0] <= 0xF4)
        length = 4;
    else
        return 0;
    // A sequence cut off by the end of the text is refused before its missing bytes are read.
    if (static_cast<std::size_t>(end - p) < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

bool isUtf8(const std::string& text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        const std::size_t length = utf8SequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

// A file that is no valid UTF-8 is Latin-1: each byte is its own code point.
std::string utf8FromLatin1(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the lead byte and the lower six into the second: 0xE9
            // becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Copies UTF-8 text into a field, cut at a character boundary so the field stays valid.
void copyText(char* field, const std::string& value)
{
    std::size_t kept = 0;
    const auto* p = reinterpret_cast<const unsigned char*>(value.data());
    const auto* end = p + value.size();
    while (kept < value.size()) {
        const std::size_t length = utf8SequenceLength(p + kept, end);
        // One byte is kept back for the terminator. A character that would only partly fit is
        // dropped whole.
        if (length == 0 || kept + length > kSongInfoTextSize - 1)
            break;
        kept += length;
    }
    std::memcpy(field, value.data(), kept);
    field[kept] = '\0';
}

// A whole number with an optional sign, clamped to 32 bits; false for anything else.
bool readMilliseconds(const std::string& value, std::int32_t& out)
{
    std::size_t i = 0;
    const bool negative = !value.empty() && value[0] == '-';
    if (!value.empty() && (value[0] == '-' || value[0] == '+'))
        i = 1;
    // Empty text and a lone sign are refused; out is written only on success.
    if (i >= value.size())
        return false;
    std::int64_t number = 0;
    for (; i < value.size(); ++i) {
        if (value[i] < '0' || value[i] > '9')
            return false;
        // Growth stops once the limit is passed, so the number stays far inside 64 bits however
        // many digits follow. The loop still runs on, so that a stray letter after them is
        // noticed.
        if (number <= INT32_MAX)
            number = number * 10 + (value[i] - '0');
    }
    // Clamping before the sign is applied makes -2147483647 the lowest result.
    if (number > INT32_MAX)
        number = INT32_MAX;
    out = static_cast<std::int32_t>(negative ? -number : number);
    return true;
}

void applyEntry(SongInfo& info, const std::string& key, const std::string& value)
{
    struct Text {
        const char* key;
        char* field;
    };
    const Text texts[] = {{"name", info.name},    {"artist", info.artist},
                          {"album", info.album},  {"year", info.year},
                          {"genre", info.genre},  {"charter", info.charter},
                          {"frets", info.charter}};
    // A repeated key overwrites the earlier value, except "frets", which only fills an empty
    // charter field.
    for (const Text& text : texts) {
        // "charter" wins over the older "frets" whatever their order.
        if (key == text.key && !(key == "frets" && info.charter[0] != '\0'))
            copyText(text.field, value);
    }
    struct Number {
        const char* key;
        std::int32_t* field;
    };
    const Number numbers[] = {{"song_length", &info.songLengthMs},
                              {"delay", &info.delayMs},
                              {"preview_start_time", &info.previewStartMs}};
    for (const Number& number : numbers) {
        // The result can be ignored: a value that is no number leaves the field as it was.
        if (key == number.key)
            readMilliseconds(value, *number.field);
    }
}

} // namespace

SongInfo parseSongIni(const std::uint8_t* bytes, std::size_t size)
{
    SongInfo info;
    // An empty vector may hand over a null pointer, which is taken as no text.
    std::string text(reinterpret_cast<const char*>(bytes), bytes == nullptr ? 0 : size);
    // Left in place, the mark would stand before the first bracket and hide a [song] heading on
    // the first line.
    if (text.compare(0, kByteOrderMarkSize, kByteOrderMark) == 0)
        text.erase(0, kByteOrderMarkSize);
    // The choice covers the whole file: a single invalid sequence makes every byte count as
    // Latin-1.
    if (!isUtf8(text))
        text = utf8FromLatin1(text);
    bool inSong = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmed(text.data() + start, text.data() + end);
        start = end + 1;
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            // Blanks and case do not matter, so "[ Song ]" counts too. Any other heading closes
            // the section until the next [song].
            inSong = lowered(trimmed(line.data() + 1, line.data() + line.size() - 1)) == "song";
            info.read = info.read || inSong;
            continue;
        }
        // Only the first equals sign separates, so "name = A=B" gives the value "A=B".
        const std::size_t equals = line.find('=');
        if (!inSong || equals == std::string::npos)
            continue;
        applyEntry(info, lowered(trimmed(line.data(), line.data() + equals)),
                   trimmed(line.data() + equals + 1, line.data() + line.size()));
    }
    return info;
}

// A file that cannot be opened gives a default SongInfo, the same as an empty one.
SongInfo readSongIni(const std::string& directory)
{
    std::ifstream in(directory + "/" + kSongIniFile, std::ios::binary);
    if (!in)
        return {};
    std::vector<std::uint8_t> bytes;
    std::istreambuf_iterator<char> it(in);
    const std::istreambuf_iterator<char> end;
    for (; it != end && bytes.size() < kMaxSongIniSize; ++it)
        bytes.push_back(static_cast<std::uint8_t>(*it));
    return parseSongIni(bytes.data(), bytes.size());
}

std::wstring wideFromUtf8(const char* text)
{
    std::wstring out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    const auto* end = p + std::strlen(text);
    while (p < end) {
        const std::size_t length = utf8SequenceLength(p, end);
        // Each invalid byte gives one replacement character, and stepping by one byte lets
        // decoding resume at the next valid sequence.
        if (length == 0) {
            out += kReplacementCharacter;
            ++p;
            continue;
        }
        // The mask strips the length bits from the lead byte: 0x1F, 0x0F or 0x07 for two, three or
        // four bytes. For 0xC3 0xA9 this leaves 3, and the loop makes it 3 x 64 + 0x29 = 0xE9.
        std::uint32_t code = length == 1 ? p[0] : p[0] & (0xFF >> (length + 1));
        for (std::size_t i = 1; i < length; ++i)
            code = (code << 6) | (p[i] & 0x3F);
        out += static_cast<wchar_t>(code);
        p += length;
    }
    return out;
}

} // namespace fbz
