#pragma once
// notes.chart: the text chart format. Sections "[Name]" enclose their lines in "{" and "}";
// [Song] gives the division ("Resolution = N"), [SyncTrack] the tempo ("tick = B value",
// beats per minute x 1000), and [EasySingle] ... [ExpertSingle], [EasyDoubleBass] ...
// [ExpertDoubleBass] the guitar and bass notes of the four difficulties ("tick = N fret
// length").
#include "charts/frets.h"
#include "charts/play_choices.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fbz
{

constexpr int kTextChartDefaultResolution = 192;

struct TextChartNote {
    std::uint32_t tick = 0;
    std::uint32_t length = 0; // ticks; 0 ends the note at its start
    std::uint8_t fret = 0;    // 0 to 4
};

struct TextChartTempo {
    std::uint32_t tick = 0;
    std::uint32_t milliBeatsPerMinute = 0; // beats per minute x 1000, never 0
};

// One difficulty of one instrument, in file order.
struct TextChartPart {
    std::vector<TextChartNote> notes;
    std::vector<std::uint32_t> flipTicks;     // fret 5: the natural hammer-on is flipped
    std::vector<std::uint32_t> hammerOnTicks; // fret 6: the notes are hammer-ons
};

struct TextChart {
    bool read = false; // the file could be opened and was not empty
    std::int32_t resolution = kTextChartDefaultResolution; // ticks per beat
    std::vector<TextChartTempo> tempos;                    // in file order
    TextChartPart parts[kInstrumentCount][kDifficultyCount];
};

// Reads a notes.chart from its bytes. A UTF-8 byte-order mark and CR LF line ends are
// accepted; a malformed line is skipped with one line naming it and `path` in `log`.
TextChart parseTextChart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
                         std::FILE* log);

} // namespace fbz
