#pragma once
// A song's notes.mid: the tracks as read, which instrument and difficulty pairs have notes,
// and for one difficulty the timed note lists of both instruments.
#include "charts/frets.h"
#include "charts/midi_file_reader.h"
#include "charts/play_choices.h"
#include "charts/text_chart.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fbz
{

constexpr std::int32_t kNoPartTrack = -1;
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

// A "[section NAME]" text event of the chart's EVENTS track: where a part of the song begins.
struct SectionMarker {
    std::uint32_t tick = 0;
    std::string name;
};

// The file's name says its format: a path ending in ".chart" is a text chart, any other a
// Standard MIDI File.
enum class ChartFormat { Midi, Text };

struct Chart {
    // Reads every track of the file; errors are only written to `log` and the chart stays
    // usable with the tracks read before the fault.
    explicit Chart(const std::string& path, std::FILE* log = stderr);
    // The same for a file's bytes already in memory; `path` names it in the log and gives
    // the format.
    Chart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
          std::FILE* log = stderr);

    std::FILE* log;
    ChartFormat format = ChartFormat::Midi;
    TextChart text; // a text chart's sections as read
    // Track 0 is the tempo map. A file of a single track is held as two: its Set Tempo events
    // in track 0 and all its other events in track 1.
    std::vector<std::vector<MidiEvent>> tracks;
    // Per track the text of its first Track Name event, empty without one.
    std::vector<std::string> trackNames;
    // Per instrument the track that holds its part, kNoPartTrack for none: the tracks named
    // "PART GUITAR" and "PART BASS" when a track after track 0 has such a name, otherwise
    // tracks 1 and 2 by their position.
    std::int32_t partTrack[kInstrumentCount] = {1, 2};
    bool namedParts = false;
    // The section markers of the track named "EVENTS", in file order.
    std::vector<SectionMarker> sectionMarkers;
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

ChartFormat chartFormatOfPath(const std::string& path);

// False when nothing of the file could be read: no MIDI track, or an empty text chart.
bool chartReadable(const Chart& chart);

// Seconds from the song start at `tick` by the built tempo map (not empty).
double secondsAtTick(const std::vector<TempoEntry>& tempoMap, double tick);
// The tick at `seconds` by the built tempo map (not empty); before 0 the first tempo holds.
double tickAtSeconds(const std::vector<TempoEntry>& tempoMap, double seconds);

// The events of the instrument's part, null when the chart has none.
const std::vector<MidiEvent>* partEvents(const Chart& chart, int instrument);

void scanAvailability(Chart& chart);

// Builds the tempo map and, for each instrument that has notes in the difficulty (0 to 3),
// its note list. Meant to be called once per chart.
void buildNotes(Chart& chart, int difficulty);

// Moves the built notes and the section markers `seconds` later against the audio (song.ini's
// delay): the song starts with that much more of its first tempo, whole ticks of it, so ticks
// and seconds stay in step. Nothing changes for 0 seconds or less.
void delayNotes(Chart& chart, double seconds);

// The row of nextNoteTick that merges both instruments' lists; rows below it are instruments.
constexpr int kBothInstrumentsRow = kInstrumentCount;

// Start tick of the next note of list 0 (row 0), list 1 (row 1) or both merged (row 2),
// advancing that list's cursor; kNoMoreNotes when there is none.
std::uint32_t nextNoteTick(Chart& chart, int row);

} // namespace fbz
