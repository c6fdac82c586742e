#pragma once
// Writes a song's notes.mid: track 0 the tempo map, track 1 the guitar and track 2 the bass,
// each part in all four difficulties.
#include "tools/fbzsong/song.h"

#include <string>

namespace fbz::song
{

// False (with the reason in `error`) when the file cannot be written or a part has two
// strums at one tick, which the chart could not tell apart.
bool writeChart(const Song& song, const std::string& path, std::string& error);

} // namespace fbz::song
