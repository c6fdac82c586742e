#pragma once

#include "gameplay/highway.h"
#include "persistence/action_input.h"

namespace fbz
{

// The rules of judgement, on a highway record: they read where the notes are, change the
// record and the score, and append what the scene should show to outcomes.

// What a strum or a fret change came to: a hit, a strum that hit nothing, or neither (no
// fret moved, or a hammer-on already hit strummed again).
enum class Judgement { NoEffect, Miss, Hit };

// Index in lanes[fret] of the note nearest the strike line, within the hit window (the
// window's edge included), or kNoNote. A strum may take a pending note or a hammer-on already
// hit by a fret movement; a fret change only a pending note.
int findStrumCandidate(const Highway& highway, int fret);
int findFretCandidate(const Highway& highway, int fret);

// A strum went down: the nearest chord must be exactly the held frets. A hit marks its
// notes, sustains them and expects the following chord next; passing over pending chords
// greys them and breaks the streak. Every running sustain ends first.
Judgement judgeStrum(Highway& highway, const ActionInput& input, HighwayOutcomes& outcomes);

// A fret went down or up: during a streak, a pending hammer-on chord whose frets all moved
// is hit without a strum. Clears the fret press flags it has looked at.
Judgement judgeFretChange(Highway& highway, ActionInput& input, HighwayOutcomes& outcomes);

// Per frame: scores every sustained tail down to the strike line and drops a sustain whose
// fret was released with the head out of the window and more than the window of tail left
// (returns true then). Clears the released flags it has looked at.
bool updateSustains(Highway& highway, ActionInput& input, double speedMultiplier,
                    HighwayOutcomes& outcomes);

// Greys every pending note, in all five lanes, of a chord numbered below limit.
void skipTo(Highway& highway, int limit, HighwayOutcomes& outcomes);

// Per frame on the local highway: every pending note beyond the window is judged missed;
// sustains whose tail has passed end; notes whose tail's end is the removal margin past the
// line leave. Returns the number of notes that passed unhit.
int passMissedNotes(Highway& highway, HighwayOutcomes& outcomes);

// Per frame on another player's highway, driven by whether that player is on a streak. It
// never scores: that record is the other player's reports.
void remotePass(Highway& highway, bool onStreak, HighwayOutcomes& outcomes);

} // namespace fbz
