// Feeds arbitrary bytes to the chart loader as notes.mid: construction, the availability scan,
// note building for every difficulty, the note walk to its end, and the song id.
#include "charts/chart.h"
#include "persistence/song_id.h"

#include <cstdint>
#include <cstdio>

namespace
{

std::FILE* nullLog()
{
    static std::FILE* log = std::fopen("/dev/null", "w");
    return log;
}

void walkNotes(fbz::Chart& chart, int row)
{
    // Each call advances a cursor, so the walk ends after at most the notes of both lists.
    const std::size_t limit = chart.notes[0].size() + chart.notes[1].size() + 1;
    for (std::size_t i = 0; i < limit; ++i) {
        if (fbz::nextNoteTick(chart, row) == fbz::kNoMoreNotes)
            return;
    }
    __builtin_trap(); // the walk did not end
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fbz::Chart scanned(data, size, "notes.mid", nullLog());
    fbz::scanAvailability(scanned);
    for (int difficulty = 0; difficulty < fbz::kDifficultyCount; ++difficulty) {
        fbz::Chart chart(data, size, "notes.mid", nullLog());
        fbz::buildNotes(chart, difficulty);
        for (int instrument = 0; instrument < fbz::kInstrumentCount; ++instrument) {
            if (chart.lastIndex[instrument] + 1 !=
                static_cast<std::int32_t>(chart.notes[instrument].size()))
                __builtin_trap();
        }
        walkNotes(chart, difficulty % 2 == 0 ? 2 : difficulty / 2);
    }
    if (size > 0) {
        std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
        if (file != nullptr) {
            fbz::computeSongId(file);
            std::fclose(file);
        }
    }
    return 0;
}
