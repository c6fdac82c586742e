#include "persistence/song_db_reader.h"

#include <irrlicht.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace fbz
{
namespace
{

constexpr int kCommentPadding = 4;

void appendUnit(std::vector<std::uint8_t>& bytes, char16_t unit)
{
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
}

void appendAscii(std::vector<std::uint8_t>& bytes, const char* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        appendUnit(bytes, static_cast<char16_t>(static_cast<unsigned char>(text[i])));
}

// The text for the engine's reader: UTF-16LE with its mark, cut at the first NUL (where the
// reader stops anyway), then a closing element and enough '>' for every scan the reader makes
// past a cut-off tag or comment to end inside the buffer.
std::vector<std::uint8_t> guardedText(const std::u16string& units)
{
    const std::size_t length = std::min(units.find(u'\0'), units.size());
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    bytes.reserve(2 * length + 64);
    for (std::size_t i = 0; i < length; ++i) {
        appendUnit(bytes, units[i]);
        // The reader takes the text of "<!...>" from two units after the '!' to three before
        // the end, and crashes when that is shorter than nothing ("<!x>"): blanks after every
        // "<!" keep it long enough. Entries never hold "<!", so nothing they say changes.
        if (units[i] == u'!' && i > 0 && units[i - 1] == u'<') {
            for (int blank = 0; blank < kCommentPadding; ++blank)
                appendUnit(bytes, u' ');
        }
    }
    const char closing[] = "\n<end/>";
    appendAscii(bytes, closing, sizeof closing - 1);
    const std::size_t openings = static_cast<std::size_t>(
        std::count(units.begin(), units.begin() + static_cast<std::ptrdiff_t>(length), u'<'));
    appendAscii(bytes, "\0 ", 2);
    for (std::size_t i = 0; i <= openings + 1; ++i)
        appendAscii(bytes, ">", 1);
    appendAscii(bytes, "\0", 1);
    return bytes;
}

std::u16string wideToUtf16(const wchar_t* text)
{
    std::u16string units;
    for (; text != nullptr && *text != L'\0'; ++text) {
        const std::uint32_t code = static_cast<std::uint32_t>(*text);
        if (code >= 0x10000 && code <= 0x10FFFF) {
            units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
    }
    return units;
}

bool nameIs(const wchar_t* name, const std::string& expected)
{
    if (name == nullptr)
        return false;
    std::size_t i = 0;
    for (; name[i] != L'\0' && i < expected.size(); ++i) {
        if (name[i] != static_cast<wchar_t>(expected[i]))
            return false;
    }
    return name[i] == L'\0' && i == expected.size();
}

SongEntry entryAt(irr::io::IXMLReader& reader, std::uint32_t id)
{
    SongEntry entry;
    entry.id = id;
    entry.dir = wideToUtf16(reader.getAttributeValue(L"dir"));
    for (int i = 0; i < kSongValueCount; ++i) {
        const irr::core::stringw name(kSongValueNames[i]);
        entry.values[i] = reader.getAttributeValueAsInt(name.c_str());
    }
    return entry;
}

} // namespace

FileReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Unreadable;
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) {
        std::fclose(file);
        return FileReadResult::Unreadable;
    }
    // One read of the file's size, then small reads for anything that grew meanwhile.
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        std::rewind(file);
        if (size > 0) {
            bytes.resize(static_cast<std::size_t>(size));
            bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
        }
    }
    std::uint8_t buffer[4096];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        bytes.clear();
        return FileReadResult::Unreadable;
    }
    return FileReadResult::Read;
}

bool findSongEntry(irr::io::IFileSystem* fileSystem, const SongDbText& text, std::uint32_t id,
                   SongEntry& entry)
{
    if (!text.isSongDatabase)
        return false;
    const std::vector<std::uint8_t> bytes = guardedText(text.units);
    // The memory file releases its buffer with delete[].
    irr::c8* memory = new irr::c8[bytes.size()];
    std::memcpy(memory, bytes.data(), bytes.size());
    irr::io::IReadFile* file = fileSystem->createMemoryReadFile(
        memory, static_cast<irr::s32>(bytes.size()), "song_db.xml", true);
    irr::io::IXMLReader* reader = fileSystem->createXMLReader(file);
    file->drop();
    if (reader == nullptr)
        return false;
    const std::string name = std::to_string(id);
    // An element is taken only once the node after it was read, so one cut off at the end of
    // the text (which the reader reports under an earlier name) is never taken.
    std::optional<SongEntry> pending;
    bool found = false;
    while (!found && reader->read()) {
        if (pending) {
            entry = *pending;
            found = true;
        }
        if (reader->getNodeType() == irr::io::EXN_ELEMENT && nameIs(reader->getNodeName(), name))
            pending = entryAt(*reader, id);
    }
    reader->drop();
    return found;
}

} // namespace fbz
