#include "tools/fbztour/fret_script.h"

#include <algorithm>

namespace fbz::tour
{
namespace
{

// Seconds the frets are set before a strum, so the game has a frame or two to see them.
constexpr double kFretLead = 0.05;

struct Chord {
    double start = 0;
    double end = 0;
    unsigned frets = 0;
};

// Notes of one chord share their chord index and follow one another in the list.
std::vector<Chord> chords(const std::vector<ChartNote>& notes)
{
    std::vector<Chord> found;
    const ChartNote* previous = nullptr;
    for (const ChartNote& note : notes) {
        if (previous == nullptr || note.chordIndex != previous->chordIndex)
            found.push_back({note.start, note.end, 0});
        found.back().frets |= 1u << note.fret;
        found.back().end = std::max(found.back().end, note.end);
        previous = &note;
    }
    return found;
}

} // namespace

std::vector<HandAction> playChart(const std::vector<ChartNote>& notes)
{
    std::vector<HandAction> actions;
    const Chord* previous = nullptr;
    for (const Chord& chord : chords(notes)) {
        double change = chord.start - kFretLead;
        if (previous != nullptr) {
            // Halfway between two strums at the earliest; a sustain is held as long as the
            // lead before this strum allows.
            const double halfway = (previous->start + chord.start) / 2;
            change = std::max(halfway, std::min(previous->end, change));
        }
        actions.push_back({change, chord.frets, false});
        actions.push_back({chord.start, chord.frets, true});
        previous = &chord;
    }
    return actions;
}

} // namespace fbz::tour
