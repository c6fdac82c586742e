#pragma once
// Notes written in code in the form of either chart layout, so one file can be compared with
// its plain two- or three-track equivalent.
#include "charts/chart.h"
#include "midi_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fbz::test
{

// A note number held from `tick` for `length` ticks (0: its note-off at the same tick).
struct Held {
    std::uint32_t tick;
    std::uint32_t length;
    std::uint8_t note;
};

// A tempo change of a tempo track.
struct TempoAt {
    std::uint32_t tick;
    std::uint32_t microsecondsPerBeat;
};

// The events of `notes` and `tempos` in one track, in tick order; a note that ends where the
// next on its number starts is closed first. A name, when given, comes first.
TrackBuilder trackOf(const std::vector<Held>& notes, const std::vector<TempoAt>& tempos = {},
                     const std::string& name = "");

// Loads a chart from bytes under `file` (its name gives the format) and builds `difficulty`.
Chart builtChart(const std::vector<std::uint8_t>& bytes, int difficulty, std::FILE* log,
                 const std::string& file = "notes.mid");

// Every field of every note of both instruments and the tempo map agree.
void expectSameNotes(const Chart& actual, const Chart& expected);

} // namespace fbz::test
