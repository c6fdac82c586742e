#pragma once
// A song's notes.mid: the tracks as read, which instrument and difficulty pairs have notes,
// and for one difficulty the timed note lists of both instruments.
#include "charts/frets.h"
#include "charts/midi_file_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fbz
{

constexpr int kInstrumentCount = 2; // 0 guitar (track 1), 1 bass (track 2)
constexpr int kDifficultyCount = 4; // 0 "Very Easy" to 3 "Hard"
constexpr std::uint32_t kNoMoreNotes = 999999999;

// Lowest MIDI note number (fret 0) of each difficulty; the five frets are consecutive.
constexpr std::uint8_t kDifficultyBaseNote[kDifficultyCount] = {60, 72, 84, 96};

struct ChartNote {
    double start = 0; // seconds from the song start
    std::uint8_t fret = 0;
    double end = 0; // seconds; time of the event that closed the note
    bool hammerOn = false;
    std::uint32_t startTick = 0;
    std::uint32_t endTick = 0;
    std::int32_t chordIndex = 0; // number of the strum; notes with the same start share it
    bool inChord = false;        // one of two or more notes with the same start
};

struct TempoEntry {
    double seconds = 0; // time at which the tempo starts
    double ticksPerSecond = 0;
    std::uint32_t tick = 0;
};

struct Chart {
    // Reads every track of the file; errors are only written to `log` and the chart stays
    // usable with the tracks read before the fault.
    explicit Chart(const std::string& path, std::FILE* log = stderr);
    // The same for a file's bytes already in memory; `path` names it in the log.
    Chart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
          std::FILE* log = stderr);

    std::FILE* log;
    std::vector<std::vector<MidiEvent>> tracks;
    int division = 0; // the file's ticks per quarter note; 0 when the header was unusable
    bool available[kInstrumentCount][kDifficultyCount] = {};
    std::int32_t ticksPerBeat = 0;
    std::int32_t lastIndex[kInstrumentCount] = {-1, -1}; // -1 while the list is not built
    std::int32_t lastTempoIndex = -1;
    // Per instrument the notes of the built difficulty; empty when the pair is not available
    // (a built list always holds at least one note).
    std::vector<ChartNote> notes[kInstrumentCount];
    std::vector<TempoEntry> tempoMap;
    std::int32_t lastRow = 0;
    std::int32_t cursor[kInstrumentCount] = {0, 0};
};

void scanAvailability(Chart& chart);

// Builds the tempo map and, for each instrument that has notes in the difficulty (0 to 3),
// its note list. Meant to be called once per chart.
void buildNotes(Chart& chart, int difficulty);

// Start tick of the next note of list 0 (row 0), list 1 (row 1) or both merged (row 2),
// advancing that list's cursor; kNoMoreNotes when there is none.
std::uint32_t nextNoteTick(Chart& chart, int row);

} // namespace fbz
