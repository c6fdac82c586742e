#pragma once

#include "charts/chart.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace fbz::test
{

// A built chart made in code: tempo changes and chords per instrument, timed the way the
// chart loader times them. Chords must be added in tick order.
class ChartBuilder
{
  public:
    // The chart's division (480 unless set); set it before the tempo changes.
    ChartBuilder& ticksPerBeat(std::int32_t ticks);
    // Tempo changes, in tick order; the first one stands at tick 0.
    ChartBuilder& tempo(std::uint32_t tick, double ticksPerSecond);
    // Notes on the given frets starting at tick, each lasting lengthTicks.
    ChartBuilder& chord(int instrument, std::uint32_t tick, std::initializer_list<int> frets,
                        std::uint32_t lengthTicks, bool hammerOn = false);
    // The chart with both lists, its tempo map and fresh cursors.
    std::unique_ptr<Chart> build() const;

    // Seconds from the song start at tick, through the tempo map.
    double secondsAt(std::uint32_t tick) const;

  private:
    std::int32_t ticksPerBeat_ = 480;
    std::vector<TempoEntry> tempoMap_;
    std::vector<ChartNote> notes_[kInstrumentCount];
    int chords_[kInstrumentCount] = {0, 0};
};

} // namespace fbz::test
