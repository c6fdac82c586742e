// Feeds arbitrary bytes to the song database reader as song_db.xml: the text decoding, the
// engine's XML reader with its guard, the exact start-tag search, and the directory text
// conversions, which must give back every byte string unchanged. The database's snapshot of
// the file must read every entry as the whole file is read, also after an entry is rewritten.
#include "persistence/song_db_format.h"
#include "persistence/song_db_reader.h"
#include "persistence/song_db_snapshot.h"

#include <irrlicht.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <iterator>
#include <string>

namespace
{

irr::io::IFileSystem* fileSystem()
{
    static irr::IrrlichtDevice* device = [] {
        irr::SIrrlichtCreationParameters parameters;
        parameters.DriverType = irr::video::EDT_NULL;
        parameters.LoggingLevel = irr::ELL_NONE;
        return irr::createDeviceEx(parameters);
    }();
    return device->getFileSystem();
}

void checkRoundTrip(const std::string& narrow)
{
    if (fbz::utf16ToNarrow(fbz::narrowToUtf16(narrow)) != narrow)
        __builtin_trap();
}

bool sameEntry(const fbz::SongEntry& a, const fbz::SongEntry& b)
{
    return a.id == b.id && a.dir == b.dir &&
           std::equal(std::begin(a.values), std::end(a.values), std::begin(b.values));
}

// Every id reads from the snapshot as from the whole of its bytes.
void checkSnapshot(fbz::SongDbSnapshot& snapshot, const std::uint32_t* ids, std::size_t count)
{
    const fbz::SongDbText text = fbz::decodeSongDb(snapshot.bytes);
    for (std::size_t i = 0; i < count; ++i) {
        fbz::SongEntry fromFile;
        fbz::SongEntry fromSnapshot;
        const bool inFile = fbz::findSongEntry(fileSystem(), text, ids[i], fromFile);
        const bool inSnapshot = fbz::snapshotEntry(snapshot, fileSystem(), ids[i], fromSnapshot);
        if (inFile != inSnapshot || (inFile && !sameEntry(fromFile, fromSnapshot)))
            __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    const fbz::SongDbText text = fbz::decodeSongDb(bytes);
    std::uint32_t ids[] = {0, 5, 12, 4294967295u, 0};
    for (std::size_t i = 0; i < 4 && i < size; ++i)
        ids[4] = (ids[4] << 8) | data[i];
    for (std::uint32_t id : ids) {
        fbz::SongEntry entry;
        if (fbz::findSongEntry(fileSystem(), text, id, entry))
            fbz::utf16ToNarrow(entry.dir);
        std::size_t begin = 0;
        std::size_t end = 0;
        if (fbz::findStartTag(text.units, fbz::asciiToUtf16(std::to_string(id)), begin, end) &&
            (begin >= end || end > text.units.size()))
            __builtin_trap();
    }
    fbz::SongDbSnapshot snapshot = fbz::takeSnapshot(fileSystem(), bytes, fbz::FileIdentity{});
    checkSnapshot(snapshot, ids, std::size(ids));
    fbz::TagSpan span;
    if (snapshot.plain && fbz::findEntryTag(snapshot, ids[4], span)) {
        const std::int32_t values[fbz::kSongValueCount] = {1, 2, 3};
        const std::string dir(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 8));
        fbz::replaceEntryTag(snapshot, &span, ids[4],
                             fbz::encodeSongEntry(ids[4], fbz::narrowToUtf16(dir), values));
        if (snapshot.plain)
            checkSnapshot(snapshot, ids, std::size(ids));
    }
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    std::setlocale(LC_ALL, "C.UTF-8");
    checkRoundTrip(narrow);
    std::setlocale(LC_ALL, "C");
    checkRoundTrip(narrow);
    return 0;
}
