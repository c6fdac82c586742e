#pragma once
// The fret and strum presses that play a chart's notes: what a player's hands do, in song time.
#include "charts/chart.h"

#include <vector>

namespace fbz::tour
{

// At `seconds` of song time the held frets become `frets` (bit 0 green ... bit 4 orange);
// with `strum` set the strum key is pressed then as well.
struct HandAction {
    double seconds = 0;
    unsigned frets = 0;
    bool strum = false;
};

// For every chord (notes of one strum) the frets change shortly before it and the strum falls on
// its time; a sustained chord keeps its frets until its end or until the next chord needs the
// hand. The actions are in time order.
std::vector<HandAction> playChart(const std::vector<ChartNote>& notes);

} // namespace fbz::tour
