#pragma once
// A chart of a steady beat for the practice tests: 1000 ticks a second, a chord every 250
// ticks from 0 to 3000, cycling through the frets.
#include "tests/harness/chart_builder.h"

#include <memory>

namespace fbz::test
{

inline std::unique_ptr<Chart> steadyChart()
{
    ChartBuilder builder;
    builder.tempo(0, 1000);
    for (std::uint32_t tick = 0; tick <= 3000; tick += 250)
        builder.chord(0, tick, {static_cast<int>(tick / 250 % 5)}, 0);
    return builder.build();
}

} // namespace fbz::test
