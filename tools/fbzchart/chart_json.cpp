/*
 * Prints a chart and the facts about its song folder as one JSON object, straight to an open
 * stream and without building a tree first. writeChartJson fixes the order of the keys and puts
 * the commas between sections, while each helper writes its own key and a complete value. Absent
 * things become null, so their keys stay in place. The caller keeps ownership of the stream, which
 * is neither closed nor checked here.
 */
#include "tools/fbzchart/chart_json.h"

namespace fbz
{
namespace
{

// Seventeen significant digits give every double back exactly.
void writeNumber(std::FILE* out, double value)
{
    // 0.1 comes out as 0.10000000000000001. The value has to be finite, as JSON has no form for
    // inf or nan.
    std::fprintf(out, "%.17g", value);
}

const char* jsonBool(bool value)
{
    return value ? "true" : "false";
}

// The flags form an array per instrument, indexed by difficulty inside it, so position alone tells
// what a flag belongs to.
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
        // The comma goes before each entry but the first, which leaves none trailing and makes an
        // empty map come out as [].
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
        // Written ahead of the empty test, so that a null entry is separated too.
        std::fprintf(out, "%s", instrument > 0 ? ", " : "");
        const std::vector<ChartNote>& notes = chart.notes[instrument];
        // An instrument without notes still takes its place as null, which keeps the array index
        // equal to the instrument number.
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

// A JSON string; text from song.ini is UTF-8 and passes as it is, control bytes escaped.
void writeString(std::FILE* out, const char* text)
{
    std::fputc('"', out);
    for (const char* p = text; *p != '\0'; ++p) {
        // Plain char may be signed; without the cast a UTF-8 byte such as 0xC3 would be negative,
        // pass as below 0x20 and be escaped as a control byte.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\')
            std::fprintf(out, "\\%c", c);
        else if (c < 0x20)
            std::fprintf(out, "\\u%04x", c);
        else
            std::fputc(c, out);
    }
    std::fputc('"', out);
}

void writeSongIni(std::FILE* out, const SongInfo& info)
{
    std::fprintf(out, "\"songIni\": ");
    // Without a song.ini that was read, the whole section is null rather than an object of empty
    // fields.
    if (!info.read) {
        std::fprintf(out, "null");
        return;
    }
    const struct {
        const char* key;
        const char* value;
    } texts[] = {{"name", info.name}, {"artist", info.artist}, {"album", info.album},
                 {"year", info.year}, {"genre", info.genre},   {"charter", info.charter}};
    std::fprintf(out, "{");
    // The comma after each text is right even for the last one, because songLength follows.
    for (const auto& text : texts) {
        std::fprintf(out, "\"%s\": ", text.key);
        writeString(out, text.value);
        std::fprintf(out, ", ");
    }
    std::fprintf(out, "\"songLength\": %d, \"delay\": %d, \"previewStartTime\": %d}",
                 info.songLengthMs, info.delayMs, info.previewStartMs);
}

void writeStems(std::FILE* out, const SongFolderFacts& folder)
{
    // The order must match the indices of folder.stems, since names[i] labels stems[i].
    const char* const names[] = {"song", "guitar", "bass", "drums"};
    std::fprintf(out, "\"stems\": {");
    for (std::size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        std::fprintf(out, "%s\"%s\": ", i > 0 ? ", " : "", names[i]);
        if (folder.stems[i].empty())
            std::fprintf(out, "null");
        else
            writeString(out, folder.stems[i].c_str());
    }
    std::fprintf(out, "}");
}

} // namespace

void writeChartJson(std::FILE* out, const Chart& chart, std::uint32_t songId, int difficulty,
                    const SongFolderFacts& folder)
{
    // For the text format both part tracks are printed as kNoPartTrack, whatever chart.partTrack
    // holds.
    std::fprintf(out,
                 "{\"format\": \"%s\", \"tracks\": %zu, \"ticksPerBeat\": %d, \"songId\": %u, "
                 "\"partTracks\": [%d, %d], ",
                 chart.format == ChartFormat::Text ? "chart" : "midi", chart.tracks.size(),
                 chart.division, songId,
                 chart.format == ChartFormat::Text ? kNoPartTrack : chart.partTrack[0],
                 chart.format == ChartFormat::Text ? kNoPartTrack : chart.partTrack[1]);
    writeAvailable(out, chart);
    std::fprintf(out, ",\n ");
    writeSongIni(out, folder.info);
    std::fprintf(out, ",\n ");
    writeStems(out, folder);
    std::fprintf(out, ",\n \"cannotPlay\": ");
    // A null pointer means there is no reason to report; otherwise the text is escaped like other
    // strings.
    if (folder.cannotPlay == nullptr)
        std::fprintf(out, "null");
    else
        writeString(out, folder.cannotPlay);
    // A difficulty out of range, such as -1, gives a summary only: the difficulty, tempo map and
    // notes are left out. Each section here writes its comma first, so the object closes correctly
    // either way.
    if (difficulty >= 0 && difficulty < kDifficultyCount) {
        std::fprintf(out, ",\n \"difficulty\": %d,\n ", difficulty);
        writeTempoMap(out, chart);
        std::fprintf(out, ",\n ");
        writeNotes(out, chart);
    }
    std::fprintf(out, "}\n");
}

} // namespace fbz
