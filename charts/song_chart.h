#pragma once
// A song folder's chart as it is played.
#include "charts/chart.h"

#include <memory>
#include <string>

namespace fbz
{

// The chart of the song in `directory` with the notes of `difficulty` built and moved by
// song.ini's delay; read errors go to standard error.
std::unique_ptr<Chart> loadSongChart(const std::string& directory, int difficulty);

} // namespace fbz
