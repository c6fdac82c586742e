#pragma once

#include "gameplay/highway.h"
#include "gameplay/judgement.h"
#include "gameplay/score.h"
#include "persistence/action_input.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

namespace fbz
{

// A highway record with notes placed at chosen depths, the player's input flags and the
// outcomes the rules ask of the scene. Nothing moves unless a test moves it.
class JudgementTest : public ::testing::Test
{
  protected:
    // Starts over with an empty highway and fresh input flags (for tables of cases).
    void fresh()
    {
        highway = Highway();
        input = ActionInput();
        outcomes.clear();
    }

    // A note of chord `chord` on `fret` whose head is at `depth` (highway units); returns its
    // index in the fret's lane.
    int place(int fret, double depth, int chord, bool hammerOn = false, double tailLength = 5.0)
    {
        HighwayNote note;
        note.fret = fret;
        note.chordIndex = chord;
        note.hammerOn = hammerOn;
        note.depth = depth;
        note.tailLength = tailLength;
        highway.lanes[fret].push_back(note);
        return static_cast<int>(highway.lanes[fret].size()) - 1;
    }

    HighwayNote& at(int fret, int index) { return highway.lanes[fret][index]; }

    void hold(std::initializer_list<int> frets)
    {
        for (int fret : frets)
            input.held[fret] = 1;
    }

    // The record of a player who has hit `streak` notes in a row.
    void onStreak(int streak)
    {
        for (int i = 0; i < streak; ++i)
            recordHit(highway.score);
    }

    Highway highway;
    ActionInput input;
    HighwayOutcomes outcomes;
};

// Outcomes compare field by field, and print as "effect fret/index" in failure messages.
inline bool operator==(const HighwayOutcome& a, const HighwayOutcome& b)
{
    return a.effect == b.effect && a.fret == b.fret && a.index == b.index;
}

inline void PrintTo(const HighwayOutcome& outcome, std::ostream* out)
{
    const char* const names[] = {"StartGlow", "StopGlow", "LightNote", "GreyNote", "RetireNote"};
    *out << names[static_cast<int>(outcome.effect)] << " " << outcome.fret << "/" << outcome.index;
}

inline void PrintTo(Judgement judgement, std::ostream* out)
{
    const char* const names[] = {"NoEffect", "Miss", "Hit"};
    *out << names[static_cast<int>(judgement)];
}

inline HighwayOutcome glowOn(int fret)
{
    return {HighwayEffect::StartGlow, fret, kNoNote};
}
inline HighwayOutcome glowOff(int fret)
{
    return {HighwayEffect::StopGlow, fret, kNoNote};
}
inline HighwayOutcome lit(int fret, int index)
{
    return {HighwayEffect::LightNote, fret, index};
}
inline HighwayOutcome greyed(int fret, int index)
{
    return {HighwayEffect::GreyNote, fret, index};
}
inline HighwayOutcome retired(int fret, int index)
{
    return {HighwayEffect::RetireNote, fret, index};
}

} // namespace fbz
