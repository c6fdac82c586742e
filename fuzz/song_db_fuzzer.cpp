// Feeds arbitrary bytes to the song database reader as song_db.xml: the text decoding, the
// engine's XML reader with its guard, the exact start-tag search, and the directory text
// conversions, which must give back every byte string unchanged.
#include "persistence/song_db_format.h"
#include "persistence/song_db_reader.h"

#include <irrlicht.h>

#include <clocale>
#include <cstdint>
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
    const std::string narrow(reinterpret_cast<const char*>(data), size);
    std::setlocale(LC_ALL, "C.UTF-8");
    checkRoundTrip(narrow);
    std::setlocale(LC_ALL, "C");
    checkRoundTrip(narrow);
    return 0;
}
