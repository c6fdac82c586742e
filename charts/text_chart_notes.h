#pragma once
// The tempo map and note lists of a text chart for one difficulty.
#include "charts/chart.h"

namespace fbz
{

static_assert(kTextChartInstruments == kInstrumentCount &&
                  kTextChartDifficulties == kDifficultyCount,
              "a text chart's parts are the instruments and difficulties of a chart");

// Called by buildNotes for a chart of ChartFormat::Text after the availability scan.
void buildTextChartNotes(Chart& chart, int difficulty);

} // namespace fbz
