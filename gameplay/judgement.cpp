#include "gameplay/judgement.h"

#include "gameplay/key.h"
#include "gameplay/note.h"
#include "gameplay/score.h"
#include "gameplay/stage.h"

#include <cmath>

namespace fbz
{

namespace
{

// Depth by which a note's tail end must be past the line before the note leaves.
constexpr double kRemovalDepth = kStrikeLineDepth - kNoteRemovalDistance;

template <typename Accept> int findCandidate(const Stage& stage, int fret, Accept accept)
{
    double best = stage.hitWindow;
    int found = -1;
    const std::vector<Note*>& notes = stage.noteLists[fret];
    for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
        if (!accept(*notes[i]))
            continue;
        const double d = noteDepth(*notes[i]) - kStrikeLineDepth;
        // The window's edge counts for the first note found; later ones must be nearer, so
        // the earlier note wins a tie.
        if (found < 0 ? d <= best : d < best) {
            best = std::fabs(d);
            found = i;
        }
    }
    return found;
}

void stopSustain(Stage& stage, int fret)
{
    stage.fretKeys[fret]->stopGlow();
    stage.heldNotes[fret] = nullptr;
}

void startSustain(Stage& stage, int fret, Note* note)
{
    stage.fretKeys[fret]->startGlow();
    stage.heldNotes[fret] = note;
}

// The chord nearest the strike line, over all five frets: per fret the candidate index, or
// -1 when that fret's note is not part of it.
struct ChordChoice {
    int candidate[kFretActionCount];
    bool chosen[kFretActionCount];
    bool any() const
    {
        for (bool c : chosen)
            if (c)
                return true;
        return false;
    }
};

// Offers one fret's candidate note at distance from the line to the choice.
void offerCandidate(ChordChoice& choice, double& best, int fret, int candidate, double distance)
{
    if (distance < best) {
        for (int earlier = 0; earlier < fret; ++earlier) {
            choice.candidate[earlier] = -1;
            choice.chosen[earlier] = false;
        }
        choice.candidate[fret] = candidate;
        choice.chosen[fret] = true;
        best = distance;
    } else if (distance == best) {
        choice.candidate[fret] = candidate;
        choice.chosen[fret] = true;
    }
}

void clearFretPresses(ActionInput& input)
{
    for (int fret = 0; fret < kFretActionCount; ++fret)
        input.pressed[fret] = 0;
}

// Takes notes[index] off its highway: out of the scene and out of the list.
void removeNote(Stage& stage, int fret, int index)
{
    std::vector<Note*>& notes = stage.noteLists[fret];
    Note* note = notes[index];
    if (stage.heldNotes[fret] == note)
        stage.heldNotes[fret] = nullptr;
    notes.erase(notes.begin() + index);
    note->remove();
}

} // namespace

double noteDepth(const Note& note)
{
    return note.getPosition().Z;
}

int findStrumCandidate(const Stage& stage, int fret)
{
    return findCandidate(stage, fret, [](const Note& note) {
        return note.state == 0 || (note.state == 1 && note.hammerOn);
    });
}

int findFretCandidate(const Stage& stage, int fret)
{
    return findCandidate(stage, fret, [](const Note& note) { return note.state == 0; });
}

int judgeStrum(Stage& stage, const ActionInput& input)
{
    bool anyHeld = false;
    for (int fret = 0; fret < kFretActionCount; ++fret)
        anyHeld = anyHeld || input.held[fret];
    if (!anyHeld)
        return kMiss;

    for (int fret = 0; fret < kFretActionCount; ++fret) {
        if (stage.heldNotes[fret])
            stopSustain(stage, fret);
    }

    ChordChoice choice = {{-1, -1, -1, -1, -1}, {}};
    double best = stage.hitWindow;
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        const int candidate = findStrumCandidate(stage, fret);
        const double distance =
            candidate < 0
                ? -1.0
                : std::fabs(noteDepth(*stage.noteLists[fret][candidate]) - kStrikeLineDepth);
        if (input.held[fret] && distance < 0)
            return kMiss;
        if (distance >= 0)
            offerCandidate(choice, best, fret, candidate, distance);
    }
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        if (choice.chosen[fret] != (input.held[fret] != 0))
            return kMiss;
    }

    for (int fret = 0; fret < kFretActionCount; ++fret) {
        if (choice.candidate[fret] < 0)
            continue;
        Note* note = stage.noteLists[fret][choice.candidate[fret]];
        startSustain(stage, fret, note);
        if (note->markHit() > 1)
            return kNoEffect; // already hit as a hammer-on
        note->state = 2;
        if (note->chordIndex > stage.nextChord) {
            skipTo(stage, note->chordIndex);
            recordStrumMiss(stage.score);
        }
        stage.nextChord = note->chordIndex + 1;
    }
    return kHit;
}

int judgeFretChange(Stage& stage, ActionInput& input)
{
    if (stage.score.streak <= 0) {
        clearFretPresses(input);
        return kNoEffect;
    }
    bool anyMoved = false;
    for (int fret = 0; fret < kFretActionCount; ++fret)
        anyMoved = anyMoved || input.pressed[fret] || input.released[fret];
    if (!anyMoved)
        return kNoEffect;

    ChordChoice choice = {{-1, -1, -1, -1, -1}, {}};
    double best = stage.hitWindow;
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        const int candidate = findFretCandidate(stage, fret);
        if (candidate < 0 || !stage.noteLists[fret][candidate]->hammerOn)
            continue;
        const double distance =
            std::fabs(noteDepth(*stage.noteLists[fret][candidate]) - kStrikeLineDepth);
        offerCandidate(choice, best, fret, candidate, distance);
    }
    if (!choice.any()) {
        clearFretPresses(input);
        return kNoEffect;
    }
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        if (choice.candidate[fret] >= 0 && !input.pressed[fret] && !input.released[fret])
            return kNoEffect;
    }
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        if (choice.candidate[fret] < 0)
            continue;
        Note* note = stage.noteLists[fret][choice.candidate[fret]];
        if (note->chordIndex > stage.nextChord)
            return kNoEffect; // a hammer-on never skips chords
        startSustain(stage, fret, note);
        note->markHit();
        stage.nextChord = note->chordIndex + 1;
    }
    clearFretPresses(input);
    return kHit;
}

int updateSustains(Stage& stage, ActionInput& input, double speedMultiplier)
{
    const double window = stage.hitWindow;
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        Note* note = stage.heldNotes[fret];
        if (input.released[fret]) {
            input.released[fret] = 0;
            if (note) {
                const double depth = noteDepth(*note);
                if (window < std::fabs(depth - kStrikeLineDepth) &&
                    window < depth + note->tailLength - kStrikeLineDepth) {
                    for (int other = 0; other < kFretActionCount; ++other) {
                        Note* partner = stage.heldNotes[other];
                        if (other != fret && partner && partner->chordIndex == note->chordIndex)
                            stopSustain(stage, other);
                    }
                    stopSustain(stage, fret);
                    return 1;
                }
            }
        }
        if (!note)
            continue;
        // The head stops counting once the tail's end has reached the line.
        const double z = std::fmax(noteDepth(*note), kStrikeLineDepth - note->tailLength);
        const bool scoring = note->sustainMark <= kStrikeLineDepth;
        if (scoring)
            stage.score.score +=
                sustainPoints(note->sustainMark, z, stage.score.level, speedMultiplier);
        note->sustainMark = (scoring || z >= kStrikeLineDepth) ? z : kStrikeLineDepth;
    }
    return 0;
}

void skipTo(Stage& stage, int limit)
{
    for (const std::vector<Note*>& notes : stage.noteLists) {
        for (Note* note : notes) {
            if (note->state == 0 && note->chordIndex < limit)
                note->markMissed();
        }
    }
}

int passMissedNotes(Stage& stage, ScoreRecord& record)
{
    const double missDepth = kStrikeLineDepth - stage.hitWindow;
    int passed = 0;
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        std::vector<Note*>& notes = stage.noteLists[fret];
        for (int i = 0; i < static_cast<int>(notes.size());) {
            Note* note = notes[i];
            const double depth = noteDepth(*note);
            if (depth < missDepth) {
                if (note->state == 0) {
                    recordPassedNote(record);
                    note->markMissed();
                    ++passed;
                }
                const double tailEnd = depth + note->tailLength;
                if (tailEnd < kStrikeLineDepth && stage.heldNotes[fret] == note)
                    stopSustain(stage, fret);
                if (tailEnd <= kRemovalDepth) {
                    removeNote(stage, fret, i);
                    continue;
                }
            }
            ++i;
        }
    }
    return passed;
}

void remotePass(Stage& stage, bool onStreak)
{
    const double missDepth = kStrikeLineDepth - stage.hitWindow;
    for (int fret = 0; fret < kFretActionCount; ++fret) {
        std::vector<Note*>& notes = stage.noteLists[fret];
        for (int i = 0; i < static_cast<int>(notes.size());) {
            Note* note = notes[i];
            const double depth = noteDepth(*note);
            const double tailEnd = depth + note->tailLength;
            if (depth < kStrikeLineDepth && onStreak && tailEnd >= kStrikeLineDepth) {
                startSustain(stage, fret, note);
                note->markHit();
            }
            if (depth < missDepth) {
                if (!onStreak && tailEnd >= kStrikeLineDepth) {
                    note->markMissed();
                    stage.fretKeys[fret]->stopGlow();
                }
                if (tailEnd < kStrikeLineDepth && stage.heldNotes[fret] == note)
                    stopSustain(stage, fret);
                if (tailEnd <= kRemovalDepth) {
                    removeNote(stage, fret, i);
                    continue;
                }
            }
            ++i;
        }
    }
}

} // namespace fbz
