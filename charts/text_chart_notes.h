#pragma once
// The tempo map and note lists of a text chart for one difficulty.
#include "charts/chart.h"

namespace fbz
{

// Called by buildNotes for a chart of ChartFormat::Text after the availability scan.
void buildTextChartNotes(Chart& chart, int difficulty);

} // namespace fbz
