#include "persistence/song_db_reader.h"

#include <irrlicht.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

namespace fbz
{
namespace
{

constexpr int kCommentPadding = 4;
struct CharacterReference {
    std::u16string name; // what follows the '&', up to and including the ';'
    char16_t character;
};
const CharacterReference kCharacterReferences[] = {
    {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};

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
std::vector<std::uint8_t> guardedText(const std::u16string& units, bool standInForAmpersand)
{
    const std::size_t length = std::min(units.find(u'\0'), units.size());
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    bytes.reserve(2 * length + 64);
    for (std::size_t i = 0; i < length; ++i) {
        appendUnit(bytes, standInForAmpersand && units[i] == u'&' ? kAmpersandStandIn : units[i]);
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

// The id an element name stands for: unsigned decimal without leading zeros, as entries are
// written; false for any other name.
bool idOfName(const wchar_t* name, std::uint32_t& id)
{
    if (name == nullptr || name[0] < L'0' || name[0] > L'9' || (name[0] == L'0' && name[1] != 0))
        return false;
    std::uint64_t value = 0;
    for (std::size_t i = 0; name[i] != L'\0'; ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return false;
        value = value * 10 + static_cast<std::uint64_t>(name[i] - L'0');
        if (value > UINT32_MAX)
            return false;
    }
    id = static_cast<std::uint32_t>(value);
    return true;
}

// An attribute value read with stand-ins, with its character references decoded.
std::u16string decodeReferences(const std::u16string& value)
{
    std::u16string decoded;
    decoded.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != kAmpersandStandIn) {
            decoded.push_back(value[i]);
            continue;
        }
        char16_t character = u'&';
        for (const CharacterReference& reference : kCharacterReferences) {
            if (value.compare(i + 1, reference.name.size(), reference.name) == 0) {
                character = reference.character;
                i += reference.name.size();
                break;
            }
        }
        decoded.push_back(character);
    }
    return decoded;
}

SongEntry entryAt(irr::io::IXMLReader& reader, std::uint32_t id, bool standInForAmpersand)
{
    static const std::vector<std::wstring> kValueNames = [] {
        std::vector<std::wstring> names;
        for (const char* name : kSongValueNames)
            names.emplace_back(name, name + std::strlen(name));
        return names;
    }();
    SongEntry entry;
    entry.id = id;
    entry.dir = wideToUtf16(reader.getAttributeValue(L"dir"));
    if (standInForAmpersand)
        entry.dir = decodeReferences(entry.dir);
    for (int i = 0; i < kSongValueCount; ++i)
        entry.values[i] = reader.getAttributeValueAsInt(kValueNames[i].c_str());
    return entry;
}

FileIdentity identityOf(const struct stat& status)
{
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modifiedSeconds = status.st_mtim.tv_sec;
    identity.modifiedNanoseconds = status.st_mtim.tv_nsec;
    identity.changedSeconds = status.st_ctim.tv_sec;
    identity.changedNanoseconds = status.st_ctim.tv_nsec;
    return identity;
}

SongDbElement elementAt(irr::io::IXMLReader& reader, bool standInForAmpersand)
{
    SongDbElement element;
    std::uint32_t id = 0;
    element.namedById = idOfName(reader.getNodeName(), id);
    if (element.namedById)
        element.entry = entryAt(reader, id, standInForAmpersand);
    return element;
}

} // namespace

bool operator==(const FileIdentity& a, const FileIdentity& b)
{
    return a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modifiedSeconds == b.modifiedSeconds &&
           a.modifiedNanoseconds == b.modifiedNanoseconds && a.changedSeconds == b.changedSeconds &&
           a.changedNanoseconds == b.changedNanoseconds;
}

bool fileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return false;
    identity = identityOf(status);
    return true;
}

FileReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes,
                             FileIdentity& identity)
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
    identity = identityOf(status);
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

std::vector<SongDbElement> readSongElements(irr::io::IFileSystem* fileSystem,
                                            const SongDbText& text)
{
    std::vector<SongDbElement> elements;
    if (!text.isSongDatabase)
        return elements;
    const bool standIn = text.units.find(kAmpersandStandIn) == std::u16string::npos;
    const std::vector<std::uint8_t> bytes = guardedText(text.units, standIn);
    // The memory file releases its buffer with delete[].
    irr::c8* memory = new irr::c8[bytes.size()];
    std::memcpy(memory, bytes.data(), bytes.size());
    irr::io::IReadFile* file = fileSystem->createMemoryReadFile(
        memory, static_cast<irr::s32>(bytes.size()), "song_db.xml", true);
    irr::io::IXMLReader* reader = fileSystem->createXMLReader(file);
    file->drop();
    if (reader == nullptr)
        return elements;
    // An element is taken only once the node after it was read, so one cut off at the end of
    // the text (which the reader reports under an earlier name) is never taken.
    std::optional<SongDbElement> pending;
    while (reader->read()) {
        if (pending) {
            elements.push_back(std::move(*pending));
            pending.reset();
        }
        if (reader->getNodeType() == irr::io::EXN_ELEMENT)
            pending = elementAt(*reader, standIn);
    }
    reader->drop();
    return elements;
}

bool findSongEntry(irr::io::IFileSystem* fileSystem, const SongDbText& text, std::uint32_t id,
                   SongEntry& entry)
{
    for (SongDbElement& element : readSongElements(fileSystem, text)) {
        if (element.namedById && element.entry.id == id) {
            entry = std::move(element.entry);
            return true;
        }
    }
    return false;
}

} // namespace fbz
