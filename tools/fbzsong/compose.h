#pragma once
// Small helpers the demo songs are written with: positions in bars and beats, chord
// pitches, and the last pass that gives every strum its frets and tidies the parts.
#include "tools/fbzsong/song.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace fbz::song
{

// A short note's length in the chart: a stub, not a sustain.
constexpr std::uint32_t kStubTicks = kTicksPerBeat / 8;

// Ticks from the song start to beat `beat` (0-based, may be fractional) of bar `bar`.
std::uint32_t at(int bar, double beat = 0.0);
std::uint32_t beats(double count);

// Root, fifth and octave.
std::vector<int> powerChord(int root);
// A chord from a root and intervals in semitones above it.
std::vector<int> chordOf(int root, std::initializer_list<int> intervals);

// Appends a strum that rings for ringTicks and shows as a stub in the chart.
PartNote& strum(std::vector<PartNote>& part, std::uint32_t tick, std::uint32_t ringTicks,
                std::vector<int> pitches, int chordFrets = 1);
// Appends a strum whose chart tail lasts as long as it rings, less a short gap.
PartNote& hold(std::vector<PartNote>& part, std::uint32_t tick, std::uint32_t ringTicks,
               std::vector<int> pitches, int chordFrets = 1);

// Sorts the part, gives every strum without frets its frets (pitch order within windows of
// windowTicks decides the fret, so higher notes sit further right) and ends each chart tail
// early enough that the next strum is never read as a hammer-on by accident.
void finishPart(std::vector<PartNote>& part, std::uint32_t windowTicks);

// Gives the strums from index `first` to the end of the part their frets by the order of
// their pitches, as finishPart does for a window; for licks that want their own shape.
void fretByPitch(std::vector<PartNote>& part, std::size_t first);

// Appends the same drum at every step from `from` (inclusive) to `to` (exclusive).
void drumEvery(std::vector<DrumHit>& drums, Drum drum, std::uint32_t from, std::uint32_t to,
               std::uint32_t step, float velocity);

} // namespace fbz::song
