#include "gameplay/judgement.h"

#include "gameplay/highway_geometry.h"
#include "gameplay/score.h"

#include <cmath>

namespace fbz
{

namespace
{

// Depth by which a note's tail end must be past the line before the note leaves.
constexpr double kRemovalDepth = kStrikeDepth - kRemovalMargin;
// The scoring mark of a note just struck: anywhere above the line, so that its tail scores
// only from the frame after its head has reached the line.
constexpr double kMarkAboveLine = kStrikeDepth + 1.0;

template <typename Accept> int findCandidate(const Highway& highway, int fret, Accept accept)
{
    double best = highway.hitWindow;
    int found = kNoNote;
    const std::vector<HighwayNote>& notes = highway.lanes[fret];
    for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
        if (!accept(notes[i]))
            continue;
        const double d = notes[i].depth - kStrikeDepth;
        // The window's edge counts for the first note found; later ones must be nearer, so
        // the earlier note wins a tie.
        if (found < 0 ? d <= best : d < best) {
            best = std::fabs(d);
            found = i;
        }
    }
    return found;
}

// Depth beyond which a note has passed the hit window, in double like every depth.
double missDepth(const Highway& highway)
{
    const double window = highway.hitWindow;
    return kStrikeDepth - window;
}

double lineDistance(const HighwayNote& note)
{
    return std::fabs(note.depth - kStrikeDepth);
}

// A note still short of the line was hit early: its offset is negative.
void recordHitOffset(Highway& highway, double depth)
{
    if (highway.unitsPerSecond > 0.0)
        highway.hitOffsetsMs.push_back(
            static_cast<float>((kStrikeDepth - depth) / highway.unitsPerSecond * 1000.0));
}

void stopSustain(Highway& highway, int fret, HighwayOutcomes& outcomes)
{
    outcomes.push_back({HighwayEffect::StopGlow, fret, kNoNote});
    highway.held[fret] = kNoNote;
}

void startSustain(Highway& highway, int fret, int index, HighwayOutcomes& outcomes)
{
    outcomes.push_back({HighwayEffect::StartGlow, fret, kNoNote});
    highway.held[fret] = index;
}

// The note is struck: a pending note counts as hit by a fret movement until the caller
// resolves it; any other is hit. Its tail scores from the line on.
void markHit(Highway& highway, int fret, int index, HighwayOutcomes& outcomes)
{
    HighwayNote& note = highway.lanes[fret][index];
    note.sustainMark = kMarkAboveLine;
    note.status = note.status == NoteStatus::Pending ? NoteStatus::HitByFret : NoteStatus::Hit;
    outcomes.push_back({HighwayEffect::LightNote, fret, index});
}

void markMissed(Highway& highway, int fret, int index, HighwayOutcomes& outcomes)
{
    highway.lanes[fret][index].status = NoteStatus::Missed;
    outcomes.push_back({HighwayEffect::GreyNote, fret, index});
}

// The chord nearest the strike line, over all five frets: per fret the candidate index, or
// kNoNote when that fret's note is not part of it.
struct ChordChoice {
    int candidate[kFretCount] = {kNoNote, kNoNote, kNoNote, kNoNote, kNoNote};
    bool chosen[kFretCount] = {};
    bool any() const
    {
        for (bool c : chosen)
            if (c)
                return true;
        return false;
    }
};

// The depth of the chosen chord (its notes share their tick): that of its first note.
double chordDepth(const Highway& highway, const ChordChoice& choice)
{
    for (int fret = 0; fret < kFretCount; ++fret) {
        if (choice.candidate[fret] >= 0)
            return highway.lanes[fret][choice.candidate[fret]].depth;
    }
    return kStrikeDepth;
}

// Offers one fret's candidate note at distance from the line to the choice.
void offerCandidate(ChordChoice& choice, double& best, int fret, int candidate, double distance)
{
    if (distance < best) {
        for (int earlier = 0; earlier < fret; ++earlier) {
            choice.candidate[earlier] = kNoNote;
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
    for (int fret = 0; fret < kFretCount; ++fret)
        input.pressed[fret] = false;
}

// Takes lanes[fret][index] off the highway, keeping the held index on the same note.
void retire(Highway& highway, int fret, int index, HighwayOutcomes& outcomes)
{
    std::vector<HighwayNote>& notes = highway.lanes[fret];
    int& held = highway.held[fret];
    if (held == index)
        held = kNoNote;
    else if (held > index)
        --held;
    notes.erase(notes.begin() + index);
    outcomes.push_back({HighwayEffect::RetireNote, fret, index});
}

// A note beyond the window whose tail has passed the line ends its fret's sustain; once its
// tail's end is the removal margin past the line it leaves. Returns true when it left.
bool endSustainAndRetire(Highway& highway, int fret, int index, HighwayOutcomes& outcomes)
{
    const HighwayNote& note = highway.lanes[fret][index];
    const double tailEnd = note.depth + note.tailLength;
    if (tailEnd < kStrikeDepth && highway.held[fret] == index)
        stopSustain(highway, fret, outcomes);
    if (tailEnd > kRemovalDepth)
        return false;
    retire(highway, fret, index, outcomes);
    return true;
}

// Released with the head out of the window and more than a window of tail still to play.
bool letGoTooEarly(const HighwayNote& note, double window)
{
    return window < lineDistance(note) && window < note.depth + note.tailLength - kStrikeDepth;
}

// Adds the points of the tail between the note's mark and where it is now, and moves the mark.
void scoreTail(HighwayNote& note, ScoreRecord& score, double speedMultiplier)
{
    // The head stops counting once the tail's end has reached the line.
    const double z = std::fmax(note.depth, kStrikeDepth - note.tailLength);
    const bool scoring = note.sustainMark <= kStrikeDepth;
    if (scoring)
        score.score += sustainPoints(note.sustainMark, z, score.level, speedMultiplier);
    note.sustainMark = (scoring || z >= kStrikeDepth) ? z : kStrikeDepth;
}

} // namespace

int findStrumCandidate(const Highway& highway, int fret)
{
    return findCandidate(highway, fret, [](const HighwayNote& note) {
        return note.status == NoteStatus::Pending ||
               (note.status == NoteStatus::HitByFret && note.hammerOn);
    });
}

int findFretCandidate(const Highway& highway, int fret)
{
    return findCandidate(
        highway, fret, [](const HighwayNote& note) { return note.status == NoteStatus::Pending; });
}

Judgement judgeStrum(Highway& highway, const ActionInput& input, HighwayOutcomes& outcomes)
{
    bool anyHeld = false;
    for (int fret = 0; fret < kFretCount; ++fret)
        anyHeld = anyHeld || input.held[fret];
    if (!anyHeld)
        return Judgement::Miss;

    for (int fret = 0; fret < kFretCount; ++fret) {
        if (highway.held[fret] != kNoNote)
            stopSustain(highway, fret, outcomes);
    }

    ChordChoice choice;
    double best = highway.hitWindow;
    for (int fret = 0; fret < kFretCount; ++fret) {
        const int candidate = findStrumCandidate(highway, fret);
        const double distance = candidate < 0 ? -1.0 : lineDistance(highway.lanes[fret][candidate]);
        if (input.held[fret] && distance < 0)
            return Judgement::Miss;
        if (distance >= 0)
            offerCandidate(choice, best, fret, candidate, distance);
    }
    for (int fret = 0; fret < kFretCount; ++fret) {
        if (choice.chosen[fret] != input.held[fret])
            return Judgement::Miss;
    }

    const double depth = chordDepth(highway, choice);
    for (int fret = 0; fret < kFretCount; ++fret) {
        const int index = choice.candidate[fret];
        if (index < 0)
            continue;
        startSustain(highway, fret, index, outcomes);
        const bool wasPending = highway.lanes[fret][index].status == NoteStatus::Pending;
        markHit(highway, fret, index, outcomes);
        if (!wasPending)
            return Judgement::NoEffect; // already hit as a hammer-on
        HighwayNote& note = highway.lanes[fret][index];
        note.status = NoteStatus::Hit;
        if (note.chordIndex > highway.nextChord) {
            skipTo(highway, note.chordIndex, outcomes);
            recordStrumMiss(highway.score);
        }
        highway.nextChord = note.chordIndex + 1;
    }
    recordHitOffset(highway, depth);
    return Judgement::Hit;
}

Judgement judgeFretChange(Highway& highway, ActionInput& input, HighwayOutcomes& outcomes)
{
    if (highway.score.streak <= 0) {
        clearFretPresses(input);
        return Judgement::NoEffect;
    }
    bool anyMoved = false;
    for (int fret = 0; fret < kFretCount; ++fret)
        anyMoved = anyMoved || input.pressed[fret] || input.released[fret];
    if (!anyMoved)
        return Judgement::NoEffect;

    ChordChoice choice;
    double best = highway.hitWindow;
    for (int fret = 0; fret < kFretCount; ++fret) {
        const int candidate = findFretCandidate(highway, fret);
        if (candidate < 0 || !highway.lanes[fret][candidate].hammerOn)
            continue;
        offerCandidate(choice, best, fret, candidate, lineDistance(highway.lanes[fret][candidate]));
    }
    if (!choice.any()) {
        clearFretPresses(input);
        return Judgement::NoEffect;
    }
    for (int fret = 0; fret < kFretCount; ++fret) {
        if (choice.candidate[fret] >= 0 && !input.pressed[fret] && !input.released[fret])
            return Judgement::NoEffect;
    }
    const double depth = chordDepth(highway, choice);
    for (int fret = 0; fret < kFretCount; ++fret) {
        const int index = choice.candidate[fret];
        if (index < 0)
            continue;
        const int chord = highway.lanes[fret][index].chordIndex;
        if (chord > highway.nextChord)
            return Judgement::NoEffect; // a hammer-on never skips chords
        startSustain(highway, fret, index, outcomes);
        markHit(highway, fret, index, outcomes);
        highway.nextChord = chord + 1;
    }
    clearFretPresses(input);
    recordHitOffset(highway, depth);
    return Judgement::Hit;
}

bool updateSustains(Highway& highway, ActionInput& input, double speedMultiplier,
                    HighwayOutcomes& outcomes)
{
    for (int fret = 0; fret < kFretCount; ++fret) {
        const int held = highway.held[fret];
        if (input.released[fret]) {
            input.released[fret] = false;
            if (held != kNoNote && letGoTooEarly(highway.lanes[fret][held], highway.hitWindow)) {
                const int chord = highway.lanes[fret][held].chordIndex;
                for (int other = 0; other < kFretCount; ++other) {
                    const int partner = highway.held[other];
                    if (other != fret && partner != kNoNote &&
                        highway.lanes[other][partner].chordIndex == chord)
                        stopSustain(highway, other, outcomes);
                }
                stopSustain(highway, fret, outcomes);
                return true;
            }
        }
        if (held != kNoNote)
            scoreTail(highway.lanes[fret][held], highway.score, speedMultiplier);
    }
    return false;
}

void skipTo(Highway& highway, int limit, HighwayOutcomes& outcomes)
{
    for (int fret = 0; fret < kFretCount; ++fret) {
        const std::vector<HighwayNote>& notes = highway.lanes[fret];
        for (int i = 0; i < static_cast<int>(notes.size()); ++i) {
            if (notes[i].status == NoteStatus::Pending && notes[i].chordIndex < limit)
                markMissed(highway, fret, i, outcomes);
        }
    }
}

int passMissedNotes(Highway& highway, HighwayOutcomes& outcomes)
{
    const double pastWindow = missDepth(highway);
    int passed = 0;
    for (int fret = 0; fret < kFretCount; ++fret) {
        for (int i = 0; i < static_cast<int>(highway.lanes[fret].size());) {
            if (highway.lanes[fret][i].depth < pastWindow) {
                if (highway.lanes[fret][i].status == NoteStatus::Pending) {
                    recordPassedNote(highway.score);
                    markMissed(highway, fret, i, outcomes);
                    ++passed;
                }
                if (endSustainAndRetire(highway, fret, i, outcomes))
                    continue;
            }
            ++i;
        }
    }
    return passed;
}

void remotePass(Highway& highway, bool onStreak, HighwayOutcomes& outcomes)
{
    const double pastWindow = missDepth(highway);
    for (int fret = 0; fret < kFretCount; ++fret) {
        for (int i = 0; i < static_cast<int>(highway.lanes[fret].size());) {
            const HighwayNote& note = highway.lanes[fret][i];
            const double depth = note.depth;
            const double tailEnd = depth + note.tailLength;
            if (depth < kStrikeDepth && onStreak && tailEnd >= kStrikeDepth) {
                startSustain(highway, fret, i, outcomes);
                markHit(highway, fret, i, outcomes);
            }
            if (depth < pastWindow) {
                if (!onStreak && tailEnd >= kStrikeDepth) {
                    markMissed(highway, fret, i, outcomes);
                    outcomes.push_back({HighwayEffect::StopGlow, fret, kNoNote});
                }
                if (endSustainAndRetire(highway, fret, i, outcomes))
                    continue;
            }
            ++i;
        }
    }
}

} // namespace fbz
