#pragma once
// Finds an entry of song_db.xml with the engine's XML reader.
#include "persistence/song_db_format.h"
#include "persistence/whole_file.h"

#include <cstdint>
#include <string>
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

// The engine's reader drops the last character of an attribute value when exactly one follows
// its last character reference ("R&amp;B" reads as "R&"). It is given this noncharacter in
// place of every '&', so it sees no references, and the directory's references are decoded
// here instead. A text that holds the noncharacter itself is given to the reader unchanged.
constexpr char16_t kAmpersandStandIn = 0xFFFF;

// An element the engine's reader takes from the file; only elements named by an id in
// unsigned decimal have their attributes read.
struct SongDbElement {
    bool namedById = false;
    SongEntry entry;
};

// Every element the engine's reader takes, in file order; empty when the text is not a song
// database.
std::vector<SongDbElement> readSongElements(irr::io::IFileSystem* fileSystem,
                                            const SongDbText& text);

// The first element whose name is the id in unsigned decimal; false when there is none or the
// text is not a song database.
bool findSongEntry(irr::io::IFileSystem* fileSystem, const SongDbText& text, std::uint32_t id,
                   SongEntry& entry);

} // namespace fbz
