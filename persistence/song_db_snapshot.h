#pragma once
// What song_db.xml held when this process last read or wrote it. While the file keeps its
// identity the snapshot answers in its place, so a file of thousands of entries is read once
// rather than at every operation, and a rewrite only writes.
#include "persistence/song_db_reader.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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

// Byte offsets of a tag in the file, its '<' to its '>' inclusive.
struct TagSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// A plain file holds nothing but text without markup, "<?...>" declarations, and entry tags
// that are each named by a different id and hold only name="value" attributes whose values
// hold no '<' or '>'. The engine's reader takes exactly those entries, and reads each the
// same whether alone or in the file; so the tags are found by a quick scan, an entry is read
// from its own tag when it is asked for, and a tag can be cut out or appended without
// reading the file again. Any other file is read whole by the engine's reader.
struct SongDbSnapshot {
    FileIdentity identity;
    std::vector<std::uint8_t> bytes;
    bool isSongDatabase = false;
    std::size_t textStart = 0; // byte offset of the first code unit (after the mark)
    bool plain = false;
    std::unordered_map<std::uint32_t, TagSpan> tags; // plain files: every entry's tag
    // The entry the engine's reader takes first for each id: every one for a file that is not
    // plain, those read so far for a plain one.
    std::unordered_map<std::uint32_t, SongEntry> entries;
};

SongDbSnapshot takeSnapshot(irr::io::IFileSystem* fileSystem, std::vector<std::uint8_t> bytes,
                            const FileIdentity& identity);

// The entry the engine's reader takes first for `id`; false when there is none.
bool snapshotEntry(SongDbSnapshot& snapshot, irr::io::IFileSystem* fileSystem, std::uint32_t id,
                   SongEntry& entry);

// The tag to remove when the entry of `id` is rewritten: the first start tag named exactly by
// the id; false when there is none.
bool findEntryTag(const SongDbSnapshot& snapshot, std::uint32_t id, TagSpan& span);

// Cuts `removed` (when given) out of the snapshot's bytes and appends `tag`, the encoded
// entry of `id`. A plain snapshot stays plain when the new tag is; any other keeps its bytes
// only, and `plain` false says its entries must be read again.
void replaceEntryTag(SongDbSnapshot& snapshot, const TagSpan* removed, std::uint32_t id,
                     const std::vector<std::uint8_t>& tag);

} // namespace fbz
