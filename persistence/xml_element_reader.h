#pragma once

#include <IXMLReader.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace irr
{
namespace io
{
class IFileSystem;
}
} // namespace irr

namespace fbz
{

// One opening or empty element as the engine's XML reader saw it.
struct XmlElement {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> attributes;

    // The first attribute of that name, or nullptr.
    const wchar_t* attribute(const char* attributeName) const;
    // The attribute as the reader's integer parser reads it; 0 when missing.
    int attributeAsInt(const char* attributeName) const;
    // The attribute as the reader's float parser reads it (a point as separator); 0 when missing.
    float attributeAsFloat(const char* attributeName) const;
};

// The engine's XML reader over `bytes` (a whole text in 8-bit, UTF-16LE or UTF-32LE, with
// its byte-order mark), named `name`; nullptr for a big-endian text, which the engine reads
// out of bounds, and when the engine makes none. The caller drops it.
//
// The engine's parser scans past the end of its text when a file ends inside a tag, and it
// reports an element cut off at the end under the name of the element before it. So the text
// is handed over cut at its first NUL, with blanks after every "<!", followed by a closing
// element, a NUL where the reader stops, and enough blanks and '>' to end every scan inside the
// buffer.
irr::io::IXMLReader* guardedXmlReader(irr::io::IFileSystem* fileSystem,
                                      std::vector<unsigned char> bytes, const char* name);

// Walks the reader to its end: `take(reader)` reads each element the reader reports, and what
// it returns goes to `use` once the reader has read the node after it, so an element cut off at
// the end of the text (reported under an earlier element's name) is never used.
template <class Take, class Use>
void forEachCompleteElement(irr::io::IXMLReader& reader, Take&& take, Use&& use)
{
    std::optional<decltype(take(reader))> pending;
    while (reader.read()) {
        if (pending) {
            use(std::move(*pending));
            pending.reset();
        }
        if (reader.getNodeType() == irr::io::EXN_ELEMENT)
            pending = take(reader);
    }
}

// Reads path with the engine's guarded XML reader and hands over every complete element in
// file order. Returns false, having called nothing, when the file cannot be opened or read (a
// directory, for one, or a big-endian text, which also writes one line to standard error).
bool readXmlElements(irr::io::IFileSystem* fileSystem, const char* path,
                     const std::function<void(const XmlElement&)>& onElement);

// The engine's XML reader over the same guarded text, for callers that walk the nodes
// themselves; nullptr when the file cannot be read (as for readXmlElements). The caller drops it. A
// cut-off last element may still be reported under the name of the one before it.
irr::io::IXMLReader* openGuardedXmlReader(irr::io::IFileSystem* fileSystem, const char* path);

} // namespace fbz
