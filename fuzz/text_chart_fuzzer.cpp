// Feeds arbitrary bytes to the text chart loader as notes.chart (construction, the
// availability scan, note building for every difficulty, a song.ini delay, the note walk) and
// to the song.ini reader, whose text fields must stay terminated UTF-8 that widens.
#include "charts/chart.h"
#include "charts/song_ini.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{

std::FILE* nullLog()
{
    static std::FILE* log = std::fopen("/dev/null", "w");
    return log;
}

void checkText(const char* field)
{
    if (std::memchr(field, '\0', fbz::kSongInfoTextSize) == nullptr)
        __builtin_trap(); // a field without its terminator
    fbz::wideFromUtf8(field);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (int difficulty = 0; difficulty < fbz::kDifficultyCount; ++difficulty) {
        fbz::Chart chart(data, size, "notes.chart", nullLog());
        fbz::buildNotes(chart, difficulty);
        fbz::delayNotes(chart, 0.5);
        // Each call advances a cursor, so the walk ends after at most the notes of both lists.
        const std::size_t limit = chart.notes[0].size() + chart.notes[1].size() + 1;
        std::size_t walked = 0;
        while (fbz::nextNoteTick(chart, 2) != fbz::kNoMoreNotes) {
            if (++walked > limit)
                __builtin_trap(); // the walk did not end
        }
        for (const auto& list : chart.notes) {
            for (std::size_t i = 1; i < list.size(); ++i) {
                if (list[i].startTick < list[i - 1].startTick || list[i].fret >= fbz::kFretCount)
                    __builtin_trap(); // notes out of order or off the highway
            }
        }
    }
    const fbz::SongInfo info = fbz::parseSongIni(data, size);
    for (const char* field :
         {info.name, info.artist, info.album, info.year, info.genre, info.charter})
        checkText(field);
    return 0;
}
