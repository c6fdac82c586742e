#pragma once
// The chart inspector's JSON form of a chart.
#include "charts/chart.h"
#include "charts/song_ini.h"

#include <string>

#include <cstdint>
#include <cstdio>

namespace fbz
{

// What the inspector found in the chart's folder.
struct SongFolderFacts {
    SongInfo info;                    // song.ini
    std::string stems[4];             // song, guitar, bass (rhythm or bass), drums: their files
    const char* cannotPlay = nullptr; // why the song cannot be played, null when it can
};

// Writes one JSON object: "format", "tracks", "ticksPerBeat", "songId", "partTracks",
// "available", "songIni" (null without a song.ini), "stems", "cannotPlay" (null when the song
// plays) and, when difficulty is 0 to 3 (the notes then built), "difficulty", "tempoMap" and
// "notes".
void writeChartJson(std::FILE* out, const Chart& chart, std::uint32_t songId, int difficulty,
                    const SongFolderFacts& folder);

} // namespace fbz
