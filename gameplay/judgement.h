#pragma once

#include "gameplay/action_input.h"

namespace fbz
{

class Note;
class Stage;
struct ScoreRecord;

// Outcomes of a strum or fret judgement.
enum JudgementResult : int { kNoEffect = 0, kMiss = 1, kHit = 2 };

// The strike line's depth on a highway; notes are released at depth 0.
constexpr double kStrikeLineDepth = -300.0;
// A note leaves its highway once its tail's end is this far past the strike line.
constexpr double kNoteRemovalDistance = 50.0;

// Depth of a note on its highway (highway units; 0 at release, -300 at the strike line).
double noteDepth(const Note& note);

// Index in noteLists[fret] of the note nearest the strike line, within the hit window
// (the window's edge included), or -1. A strum may take a pending note or a hammer-on
// already hit by a fret movement; a fret change only a pending note.
int findStrumCandidate(const Stage& stage, int fret);
int findFretCandidate(const Stage& stage, int fret);

// A strum went down: the nearest chord must be exactly the held frets. A hit marks its
// notes, sustains them and expects the following chord next; passing over pending chords
// greys them and breaks the streak. Every running sustain ends first.
int judgeStrum(Stage& stage, const ActionInput& input);

// A fret went down or up: during a streak, a pending hammer-on chord whose frets all moved
// is hit without a strum. Clears the fret press flags it has looked at.
int judgeFretChange(Stage& stage, ActionInput& input);

// Per frame: scores every sustained tail down to the strike line and drops a sustain whose
// fret was released with the head out of the window and more than the window of tail left
// (returns 1 then, else 0). Clears the released flags.
int updateSustains(Stage& stage, ActionInput& input, double speedMultiplier);

// Greys every pending note, in all five lists, of a chord numbered below limit.
void skipTo(Stage& stage, int limit);

// Per frame on the local highway: every pending note beyond the window is judged missed;
// sustains whose tail has passed end; notes whose tail is 50 units past leave. Returns the
// number of notes that passed unhit.
int passMissedNotes(Stage& stage, ScoreRecord& record);

// Per frame on another player's highway, driven by whether that player is on a streak.
void remotePass(Stage& stage, bool onStreak);

} // namespace fbz
