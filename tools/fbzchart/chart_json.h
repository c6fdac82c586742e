#pragma once
// The chart inspector's JSON form of a chart.
#include "charts/chart.h"

#include <cstdint>
#include <cstdio>

namespace fbz
{

// Writes one JSON object: "tracks", "ticksPerBeat", "songId", "available" and, when
// difficulty is 0 to 3 (the notes then built), "difficulty", "tempoMap" and "notes".
void writeChartJson(std::FILE* out, const Chart& chart, std::uint32_t songId, int difficulty);

} // namespace fbz
