#pragma once
// Finds an entry of song_db.xml with the engine's XML reader.
#include "persistence/song_database.h"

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

enum class FileReadResult { Read, Missing, Unreadable };

FileReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

// The first element whose name is the id in unsigned decimal; false when there is none or the
// text is not a song database.
bool findSongEntry(irr::io::IFileSystem* fileSystem, const SongDbText& text, std::uint32_t id,
                   SongEntry& entry);

} // namespace fbz
