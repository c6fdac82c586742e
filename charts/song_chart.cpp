/*
 * Loads a song folder's chart ready to play; the delay comes last because it shifts the notes and
 * tempo map that buildNotes makes.
 */
#include "charts/song_chart.h"

#include "charts/song_folder.h"
#include "charts/song_ini.h"

namespace fbz
{

std::unique_ptr<Chart> loadSongChart(const std::string& directory, int difficulty)
{
    constexpr double kMillisecondsPerSecond = 1000.0;
    auto chart = std::make_unique<Chart>(chartPathOf(directory));
    buildNotes(*chart, difficulty);
    delayNotes(*chart, readSongIni(directory).delayMs / kMillisecondsPerSecond);
    return chart;
}

} // namespace fbz
