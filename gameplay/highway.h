#pragma once

#include "charts/frets.h"
#include "net/score_record.h"

#include <array>
#include <cstdint>
#include <vector>

namespace fbz
{

// Where a note stands in the judgement.
enum class NoteStatus : std::uint8_t {
    Pending,   // not played yet
    HitByFret, // a hammer-on hit by a fret movement: strumming it then has no effect
    Hit,       // hit by a strum, or marked hit once more
    Missed,    // passed the strike line unhit, or skipped by a later chord's hit
};

// One note in flight, as the judgement sees it.
struct HighwayNote {
    std::int32_t fret = 0;
    std::int32_t chordIndex = 0; // rises in time; the notes of one chord share it
    bool hammerOn = false;
    double depth = 0.0;      // of the head, highway units (0 at release)
    double tailLength = 0.0; // highway units; the tail's end is at depth + tailLength
    NoteStatus status = NoteStatus::Pending;
    double sustainMark = 0.0; // depth down to which the tail has been scored
};

// No note: a fret that sustains nothing, a lane without a candidate.
constexpr int kNoNote = -1;

// One player's highway as the judgement sees it: plain data, so that the rules of play can be
// driven without a scene. The Stage keeps one and its note nodes in step with it.
struct Highway {
    // Per fret, the notes in flight in release order (earliest first).
    std::array<std::vector<HighwayNote>, kFretCount> lanes;
    // Per fret, the index in lanes[fret] of the note it sustains, or kNoNote.
    std::array<int, kFretCount> held{kNoNote, kNoNote, kNoNote, kNoNote, kNoNote};
    std::int32_t nextChord = 0; // chord number expected next
    float hitWindow = 14.0f;    // highway units either side of the strike line
    ScoreRecord score;
    // Highway units added to every drawn depth when the rules read the notes: the player's
    // audio and video delays, so that a strum is judged where the note was when its sound
    // was played. 0 judges the notes where they are drawn.
    double judgementShift = 0.0;
    // How fast the notes move now, highway units per second; while 0 no hit timing is kept.
    double unitsPerSecond = 0.0;
    // Per chord hit, in order, how far from its note it came: milliseconds, late positive.
    std::vector<float> hitOffsetsMs;
};

// What a judgement asks of the highway's scene, in the order it happened.
enum class HighwayEffect : std::uint8_t {
    StartGlow,  // the fret's key shows its hit glow
    StopGlow,   // the fret's key hides it
    LightNote,  // the note lights up as struck
    GreyNote,   // the note greys as missed
    RetireNote, // the note leaves the highway; it is gone from lanes[fret] already
};

struct HighwayOutcome {
    HighwayEffect effect;
    std::int32_t fret;
    std::int32_t index; // in lanes[fret] at the moment of the effect; kNoNote for the glows
};

using HighwayOutcomes = std::vector<HighwayOutcome>;

} // namespace fbz
