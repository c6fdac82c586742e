#include "persistence/song_db_reader.h"

#include "persistence/xml_element_reader.h"

#include <irrlicht.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace fbz
{
namespace
{

struct CharacterReference {
    std::u16string name; // what follows the '&', up to and including the ';'
    char16_t character;
};
// Numeric references are not in this table: decodeReferences leaves "&#38;" as those five
// characters, with only its '&' restored.
const CharacterReference kCharacterReferences[] = {
    {u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};

// Low byte first whatever the host's byte order: '<' (0x003C) becomes 3C 00.
void appendUnit(std::vector<unsigned char>& bytes, char16_t unit)
{
    bytes.push_back(static_cast<unsigned char>(unit & 0xFF));
    bytes.push_back(static_cast<unsigned char>(unit >> 8));
}

// The text for the engine's reader: UTF-16LE with its mark, with the stand-in for '&' when
// it is used; the guarded reader cuts and closes it.
std::vector<unsigned char> utf16Text(const std::u16string& units, bool standInForAmpersand)
{
    std::vector<unsigned char> bytes = {0xFF, 0xFE};
    bytes.reserve(2 * units.size() + 2);
    for (char16_t unit : units)
        appendUnit(bytes, standInForAmpersand && unit == u'&' ? kAmpersandStandIn : unit);
    return bytes;
}

// Works for a wchar_t of either 16 or 32 bits: a code above 0xFFFF is split into a surrogate pair
// (0x1F3B5 becomes D83C DFB5), while units that are already surrogates pass through unchanged.
// Null gives an empty string.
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
        // Checked after each digit, so the 64-bit value cannot wrap however long the name is:
        // 4294967295 passes, 4294967296 does not.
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
                // Leaves i on the ';', which the loop's own step then passes. Decoded text is not
                // looked at again, so "&amp;lt;" gives "&lt;" and not '<'.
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
    // The engine's reader gives 0 for an attribute that is absent, so an entry with fewer numbers
    // still loads.
    for (int i = 0; i < kSongValueCount; ++i)
        entry.values[i] = reader.getAttributeValueAsInt(kValueNames[i].c_str());
    return entry;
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

std::vector<SongDbElement> readSongElements(irr::io::IFileSystem* fileSystem,
                                            const SongDbText& text)
{
    std::vector<SongDbElement> elements;
    if (!text.isSongDatabase)
        return elements;
    // A noncharacter already in the text would come back as '&', so such a text keeps its own '&'
    // and decodeReferences is not used on it.
    const bool standIn = text.units.find(kAmpersandStandIn) == std::u16string::npos;
    irr::io::IXMLReader* reader =
        guardedXmlReader(fileSystem, utf16Text(text.units, standIn), "song_db.xml");
    if (reader == nullptr)
        return elements;
    forEachCompleteElement(
        *reader, [standIn](irr::io::IXMLReader& at) { return elementAt(at, standIn); },
        [&elements](SongDbElement&& element) { elements.push_back(std::move(element)); });
    // The elements hold their own copies of the strings, so they outlive the reader.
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
