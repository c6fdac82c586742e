#include "persistence/xml_element_reader.h"

#include "persistence/whole_file.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>

namespace fbz
{
namespace
{

// How the engine's reader sees a file: the code-unit width and byte order its byte-order
// mark selects, checked in the engine's own order on the text padded with zeros.
struct TextEncoding {
    std::size_t unitSize;
    bool bigEndian;
};

TextEncoding encodingOf(const std::vector<unsigned char>& bytes)
{
    unsigned char head[4] = {0, 0, 0, 0};
    std::copy_n(bytes.begin(), std::min<std::size_t>(bytes.size(), 4), head);
    if (head[0] == 0x00 && head[1] == 0x00 && head[2] == 0xfe && head[3] == 0xff)
        return {4, true};
    if (head[0] == 0xff && head[1] == 0xfe && head[2] == 0x00 && head[3] == 0x00)
        return {4, false};
    if (head[0] == 0xfe && head[1] == 0xff)
        return {2, true};
    if (head[0] == 0xff && head[1] == 0xfe)
        return {2, false};
    return {1, false};
}

// The engine's reader converts big-endian text in a way that reads past its buffer (and
// crashes in its element parser), so only 8-bit text and the little-endian forms reach it.
bool engineReadsSafely(TextEncoding encoding)
{
    return !encoding.bigEndian;
}

const char* encodingName(TextEncoding encoding)
{
    if (encoding.unitSize == 1)
        return "8-bit";
    if (encoding.unitSize == 2)
        return encoding.bigEndian ? "UTF-16BE" : "UTF-16LE";
    return encoding.bigEndian ? "UTF-32BE" : "UTF-32LE";
}

std::size_t byteOrderMarkSize(const std::vector<unsigned char>& bytes, TextEncoding encoding)
{
    if (encoding.unitSize > 1)
        return encoding.unitSize;
    const bool utf8 = bytes.size() >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf;
    return utf8 ? 3 : 0;
}

void appendText(std::vector<unsigned char>& bytes, TextEncoding encoding, const char* text,
                std::size_t length)
{
    for (std::size_t at = 0; at < length; ++at) {
        for (std::size_t i = 0; i < encoding.unitSize; ++i) {
            const bool low = encoding.bigEndian ? i + 1 == encoding.unitSize : i == 0;
            bytes.push_back(low ? static_cast<unsigned char>(text[at]) : 0);
        }
    }
}

// Cuts the text (after the byte-order mark) at its first NUL code unit, where the reader
// stops anyway, and pads a cut-short last unit.
void cutAtFirstNul(std::vector<unsigned char>& bytes, TextEncoding encoding)
{
    const std::size_t unit = encoding.unitSize;
    bytes.resize((bytes.size() + unit - 1) / unit * unit, 0);
    for (std::size_t at = byteOrderMarkSize(bytes, encoding); at + unit <= bytes.size();
         at += unit) {
        if (std::all_of(bytes.begin() + at, bytes.begin() + at + unit,
                        [](unsigned char b) { return b == 0; })) {
            bytes.resize(at);
            return;
        }
    }
}

std::uint32_t unitAt(const std::vector<unsigned char>& bytes, std::size_t at, TextEncoding encoding)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < encoding.unitSize; ++i) {
        const std::size_t byte = encoding.bigEndian ? i : encoding.unitSize - 1 - i;
        value = value << 8 | bytes[at + byte];
    }
    return value;
}

// The reader takes a markup declaration's text from two units after the '!' to three before
// its end, which runs backwards (and crashes) for one as short as "<!x>". Blanks after every
// "<!" keep that span positive; settings never hold "<!", so nothing they say changes.
void padMarkupDeclarations(std::vector<unsigned char>& bytes, TextEncoding encoding)
{
    constexpr int kDeclarationPadding = 4;
    const std::size_t unit = encoding.unitSize;
    const std::size_t start = byteOrderMarkSize(bytes, encoding);
    std::vector<unsigned char> padded(bytes.begin(), bytes.begin() + start);
    padded.reserve(bytes.size());
    std::uint32_t previous = 0;
    for (std::size_t at = start; at + unit <= bytes.size(); at += unit) {
        const std::uint32_t current = unitAt(bytes, at, encoding);
        padded.insert(padded.end(), bytes.begin() + at, bytes.begin() + at + unit);
        if (previous == '<' && current == '!') {
            for (int blank = 0; blank < kDeclarationPadding; ++blank)
                appendText(padded, encoding, " ", 1);
        }
        previous = current;
    }
    bytes.swap(padded);
}

void appendGuard(std::vector<unsigned char>& bytes, TextEncoding encoding)
{
    const char closing[] = "\n<end/>";
    appendText(bytes, encoding, closing, sizeof(closing) - 1);
    // A comment counts the '<' inside it and needs a '>' for each one.
    const std::size_t openings =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '<'));
    appendText(bytes, encoding, "\0 ", 2);
    for (std::size_t i = 0; i <= openings; ++i)
        appendText(bytes, encoding, ">", 1);
    appendText(bytes, encoding, "\0", 1);
}

// One line per version of a file: start-up reads config.xml twice, and the theme for the
// menus and again for the play screen.
void reportUnreadEncoding(const char* path, const FileIdentity& identity, TextEncoding encoding)
{
    static std::mutex reportedLock;
    static std::vector<std::pair<std::string, FileIdentity>> reported;
    {
        std::lock_guard<std::mutex> lock(reportedLock);
        const auto seen = [&](const auto& entry) {
            return entry.first == path && entry.second == identity;
        };
        if (std::any_of(reported.begin(), reported.end(), seen))
            return;
        reported.emplace_back(path, identity);
    }
    std::fprintf(stderr, "%s is in %s, which cannot be read; save it as UTF-8 or UTF-16LE\n", path,
                 encodingName(encoding));
}

// The file's bytes; nothing when it cannot be opened or read, is no regular file (a
// directory, for one), or is in an encoding the engine's reader does not read safely, which
// gets one line on the error stream (error.log in the game).
std::optional<std::vector<unsigned char>> readAll(const char* path)
{
    std::vector<unsigned char> bytes;
    FileIdentity identity;
    if (readWholeFile(path, bytes, identity) != FileReadResult::Read)
        return std::nullopt;
    const TextEncoding encoding = encodingOf(bytes);
    if (!engineReadsSafely(encoding)) {
        reportUnreadEncoding(path, identity, encoding);
        return std::nullopt;
    }
    return bytes;
}

XmlElement elementAt(const irr::io::IXMLReader& reader)
{
    XmlElement element;
    if (const wchar_t* name = reader.getNodeName())
        element.name = name;
    for (int i = 0; i < int(reader.getAttributeCount()); ++i) {
        const wchar_t* name = reader.getAttributeName(i);
        const wchar_t* value = reader.getAttributeValue(i);
        element.attributes.emplace_back(name ? name : L"", value ? value : L"");
    }
    return element;
}

bool sameName(const std::wstring& wide, const char* narrow)
{
    std::size_t i = 0;
    for (; i < wide.size() && narrow[i] != '\0'; ++i) {
        if (wide[i] != static_cast<wchar_t>(static_cast<unsigned char>(narrow[i])))
            return false;
    }
    return i == wide.size() && narrow[i] == '\0';
}

} // namespace

const wchar_t* XmlElement::attribute(const char* attributeName) const
{
    for (const auto& [name, value] : attributes) {
        if (sameName(name, attributeName))
            return value.c_str();
    }
    return nullptr;
}

int XmlElement::attributeAsInt(const char* attributeName) const
{
    const wchar_t* value = attribute(attributeName);
    return value != nullptr ? irr::core::strtol10(irr::core::stringc(value).c_str()) : 0;
}

float XmlElement::attributeAsFloat(const char* attributeName) const
{
    const wchar_t* value = attribute(attributeName);
    return value != nullptr ? irr::core::fast_atof(irr::core::stringc(value).c_str()) : 0.0f;
}

irr::io::IXMLReader* guardedXmlReader(irr::io::IFileSystem* fileSystem,
                                      std::vector<unsigned char> bytes, const char* name)
{
    const TextEncoding encoding = encodingOf(bytes);
    if (!engineReadsSafely(encoding))
        return nullptr;
    cutAtFirstNul(bytes, encoding);
    padMarkupDeclarations(bytes, encoding);
    appendGuard(bytes, encoding);

    // The memory file releases its buffer with delete[].
    irr::c8* memory = new irr::c8[bytes.size()];
    std::memcpy(memory, bytes.data(), bytes.size());
    irr::io::IReadFile* guarded =
        fileSystem->createMemoryReadFile(memory, static_cast<irr::s32>(bytes.size()), name, true);
    irr::io::IXMLReader* reader = fileSystem->createXMLReader(guarded);
    guarded->drop();
    return reader;
}

irr::io::IXMLReader* openGuardedXmlReader(irr::io::IFileSystem* fileSystem, const char* path)
{
    std::optional<std::vector<unsigned char>> bytes = readAll(path);
    return bytes ? guardedXmlReader(fileSystem, std::move(*bytes), path) : nullptr;
}

bool readXmlElements(irr::io::IFileSystem* fileSystem, const char* path,
                     const std::function<void(const XmlElement&)>& onElement)
{
    std::optional<std::vector<unsigned char>> bytes = readAll(path);
    if (!bytes)
        return false;
    irr::io::IXMLReader* reader = guardedXmlReader(fileSystem, std::move(*bytes), path);
    if (reader == nullptr)
        return true;
    forEachCompleteElement(
        *reader, [](irr::io::IXMLReader& at) { return elementAt(at); },
        [&onElement](XmlElement&& element) { onElement(element); });
    reader->drop();
    return true;
}

} // namespace fbz
