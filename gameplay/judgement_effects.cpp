/*
 * Runs the judgement rules on a stage and carries out what they decide. Each function taking a
 * Stage copies the note nodes' depths into the highway record, runs the rule of the same name,
 * then replays the outcome list on the keys and notes. The record's lanes and the stage's note
 * lists are parallel: a fret and an index must mean the same note in both. The apply functions
 * take a judgement already made and turn it into score, stem volume and queued messages.
 */
#include "gameplay/judgement_effects.h"

#include "gameplay/judgement.h"
#include "gameplay/key.h"
#include "gameplay/match_hooks.h"
#include "gameplay/note.h"
#include "gameplay/play_screen.h"
#include "gameplay/play_setup.h"
#include "gameplay/score.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "platform/sound/sound_stream.h"

namespace fbz
{

namespace
{

constexpr float kFullVolume = 1.0f;

void setStemVolume(SoundStream* stem, float volume)
{
    if (stem)
        stem->setVolume(volume);
}

void toErrorVolume(SoundStream* stem)
{
    if (stem)
        stem->setVolume(stem->errorVolume);
}

// The engine's animators move the note nodes; the rules judge them where they are now,
// shifted by the player's delays.
void readNoteDepths(Stage& stage)
{
    // The shift changes only the depth the rules see: a node at Z 10 with a shift of -3 is judged
    // at 7 and stays where it is.
    const double shift = stage.highway.judgementShift;
    for (int fret = 0; fret < kFretCount; ++fret) {
        std::vector<HighwayNote>& notes = stage.highway.lanes[fret];
        for (std::size_t i = 0; i < notes.size(); ++i)
            notes[i].depth = stage.noteLists[fret][i]->getPosition().Z + shift;
    }
}

void applyOutcomes(Stage& stage, const HighwayOutcomes& outcomes)
{
    // Outcomes run in the order they were appended, because retiring a note moves the later ones
    // down: once index 0 has left, the former note 1 is index 0 for the outcomes that follow.
    for (const HighwayOutcome& outcome : outcomes) {
        std::vector<Note*>& notes = stage.noteLists[outcome.fret];
        switch (outcome.effect) {
        case HighwayEffect::StartGlow:
            stage.fretKeys[outcome.fret]->startGlow();
            break;
        case HighwayEffect::StopGlow:
            stage.fretKeys[outcome.fret]->stopGlow();
            break;
        case HighwayEffect::LightNote:
            notes[outcome.index]->markHit();
            break;
        case HighwayEffect::GreyNote:
            notes[outcome.index]->markMissed();
            break;
        case HighwayEffect::RetireNote: {
            // The pointer is taken and erased from the list before remove(), which drops the
            // parent's reference and may destroy the node.
            Note* note = notes[outcome.index];
            notes.erase(notes.begin() + outcome.index);
            note->remove();
            break;
        }
        }
    }
}

// The rule must return a value, since it is held until the outcomes have been shown.
template <typename Rule> auto onStage(Stage& stage, Rule rule)
{
    readNoteDepths(stage);
    HighwayOutcomes outcomes;
    const auto result = rule(stage.highway, outcomes);
    applyOutcomes(stage, outcomes);
    return result;
}

} // namespace

Judgement judgeStrum(Stage& stage, const ActionInput& input)
{
    // The highway and outcome list select the overload in judgement.h, not this one.
    return onStage(stage, [&](Highway& highway, HighwayOutcomes& outcomes) {
        return judgeStrum(highway, input, outcomes);
    });
}

Judgement judgeFretChange(Stage& stage, ActionInput& input)
{
    return onStage(stage, [&](Highway& highway, HighwayOutcomes& outcomes) {
        return judgeFretChange(highway, input, outcomes);
    });
}

bool updateSustains(Stage& stage, ActionInput& input, double speedMultiplier)
{
    return onStage(stage, [&](Highway& highway, HighwayOutcomes& outcomes) {
        return updateSustains(highway, input, speedMultiplier, outcomes);
    });
}

int passMissedNotes(Stage& stage)
{
    return onStage(stage, [](Highway& highway, HighwayOutcomes& outcomes) {
        return passMissedNotes(highway, outcomes);
    });
}

void remotePass(Stage& stage, bool onStreak)
{
    // A void rule has no result for onStage to hold, so its steps are written out here.
    readNoteDepths(stage);
    HighwayOutcomes outcomes;
    remotePass(stage.highway, onStreak, outcomes);
    applyOutcomes(stage, outcomes);
}

void applyHit(PlayScreen& screen, SongState& song, MatchHooks& match, bool afterStrum)
{
    ScoreRecord& record = screen.localStage->highway.score;
    // Counted before the report is queued, so that the report includes this hit. Without a strum
    // nothing is queued, but the record already holds the hit for a later report.
    recordHit(record);
    setStemVolume(song.playerStem, kFullVolume);
    if (!afterStrum)
        return;
    match.queueScoreReport(record);
    if (song.cooperative)
        match.queueCoopResult(kCoopHit);
}

void applyStrumMiss(PlayScreen& screen, SongState& song, MatchHooks& match)
{
    playFailSound(screen);
    ScoreRecord& record = screen.localStage->highway.score;
    recordStrumMiss(record);
    toErrorVolume(song.playerStem);
    match.queueScoreReport(record);
    if (song.cooperative)
        match.queueCoopResult(kCoopMiss);
}

void applyDrop(SongState& song, MatchHooks& match)
{
    toErrorVolume(song.playerStem);
    if (song.cooperative)
        match.queueCoopResult(kCoopMiss);
}

void missPass(Stage& stage, SoundStream* playerStem)
{
    // One miss or several lower the volume once; a pass without misses leaves it alone, and
    // applyHit raises it again.
    if (passMissedNotes(stage) > 0)
        toErrorVolume(playerStem);
}

} // namespace fbz
