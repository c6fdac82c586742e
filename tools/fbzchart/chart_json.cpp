#include "tools/fbzchart/chart_json.h"

namespace fbz
{
namespace
{

// Seventeen significant digits give every double back exactly.
void writeNumber(std::FILE* out, double value)
{
    std::fprintf(out, "%.17g", value);
}

const char* jsonBool(bool value)
{
    return value ? "true" : "false";
}

void writeAvailable(std::FILE* out, const Chart& chart)
{
    std::fprintf(out, "\"available\": [");
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        std::fprintf(out, "%s[", instrument > 0 ? ", " : "");
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
            std::fprintf(out, "%s%s", difficulty > 0 ? ", " : "",
                         jsonBool(chart.available[instrument][difficulty]));
        }
        std::fprintf(out, "]");
    }
    std::fprintf(out, "]");
}

void writeTempoMap(std::FILE* out, const Chart& chart)
{
    std::fprintf(out, "\"tempoMap\": [");
    for (std::size_t i = 0; i < chart.tempoMap.size(); ++i) {
        const TempoEntry& entry = chart.tempoMap[i];
        std::fprintf(out, "%s\n    {\"tick\": %u, \"seconds\": ", i > 0 ? "," : "", entry.tick);
        writeNumber(out, entry.seconds);
        std::fprintf(out, ", \"ticksPerSecond\": ");
        writeNumber(out, entry.ticksPerSecond);
        std::fprintf(out, "}");
    }
    std::fprintf(out, "]");
}

void writeNote(std::FILE* out, const ChartNote& note)
{
    std::fprintf(out, "{\"fret\": %u, \"start\": ", note.fret);
    writeNumber(out, note.start);
    std::fprintf(out, ", \"end\": ");
    writeNumber(out, note.end);
    std::fprintf(out,
                 ", \"startTick\": %u, \"endTick\": %u, \"hammerOn\": %s, \"chordIndex\": %d, "
                 "\"inChord\": %s}",
                 note.startTick, note.endTick, jsonBool(note.hammerOn), note.chordIndex,
                 jsonBool(note.inChord));
}

void writeNotes(std::FILE* out, const Chart& chart)
{
    std::fprintf(out, "\"notes\": [");
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        std::fprintf(out, "%s", instrument > 0 ? ", " : "");
        const std::vector<ChartNote>& notes = chart.notes[instrument];
        if (notes.empty()) {
            std::fprintf(out, "null");
            continue;
        }
        std::fprintf(out, "[");
        for (std::size_t i = 0; i < notes.size(); ++i) {
            std::fprintf(out, "%s\n    ", i > 0 ? "," : "");
            writeNote(out, notes[i]);
        }
        std::fprintf(out, "]");
    }
    std::fprintf(out, "]");
}

} // namespace

void writeChartJson(std::FILE* out, const Chart& chart, std::uint32_t songId, int difficulty)
{
    std::fprintf(out, "{\"tracks\": %zu, \"ticksPerBeat\": %d, \"songId\": %u, ",
                 chart.tracks.size(), chart.division, songId);
    writeAvailable(out, chart);
    if (difficulty >= 0 && difficulty < kDifficultyCount) {
        std::fprintf(out, ",\n \"difficulty\": %d,\n ", difficulty);
        writeTempoMap(out, chart);
        std::fprintf(out, ",\n ");
        writeNotes(out, chart);
    }
    std::fprintf(out, "}\n");
}

} // namespace fbz
