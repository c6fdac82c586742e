#pragma once

#include <IXMLReader.h>

#include <functional>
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

// Reads path with the engine's XML reader and hands over every complete element in file
// order. Returns false, having called nothing, when the file cannot be opened or read (a
// directory, for one). Only the first 64 MiB of a larger file are read.
//
// The engine's parser scans past the end of its text when a file ends inside a tag, and it
// reports an element cut off at the end under the name of the element before it. So the text
// is handed over cut at its first NUL, followed by a closing element, a NUL where the reader
// stops, and enough blanks and '>' to end every scan inside the buffer; an element is passed
// on only once the reader has read the node after it, so a cut-off element is never passed.
bool readXmlElements(irr::io::IFileSystem* fileSystem, const char* path,
                     const std::function<void(const XmlElement&)>& onElement);

// The engine's XML reader over the same guarded text, for callers that walk the nodes
// themselves; nullptr when the file cannot be read. The caller drops it. A cut-off last
// element may still be reported under the name of the one before it.
irr::io::IXMLReader* openGuardedXmlReader(irr::io::IFileSystem* fileSystem, const char* path);

} // namespace fbz
