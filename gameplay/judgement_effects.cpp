#include "gameplay/judgement_effects.h"

#include "gameplay/judgement.h"
#include "gameplay/match_hooks.h"
#include "gameplay/play_resources.h"
#include "gameplay/play_setup.h"
#include "gameplay/score.h"
#include "gameplay/sound_stream.h"
#include "gameplay/stage.h"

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

} // namespace

void applyHit(PlayResources& resources, MatchHooks& match, bool afterStrum)
{
    ScoreRecord& record = resources.localStage->score;
    recordHit(record);
    setStemVolume(resources.playerStem, kFullVolume);
    if (!afterStrum)
        return;
    match.queueScoreReport(record);
    if (resources.cooperative)
        match.queueCoopResult(kCoopHit);
}

void applyStrumMiss(PlayResources& resources, MatchHooks& match)
{
    playFailSound(resources);
    ScoreRecord& record = resources.localStage->score;
    recordStrumMiss(record);
    toErrorVolume(resources.playerStem);
    match.queueScoreReport(record);
    if (resources.cooperative)
        match.queueCoopResult(kCoopMiss);
}

void applyDrop(PlayResources& resources, MatchHooks& match)
{
    toErrorVolume(resources.playerStem);
    if (resources.cooperative)
        match.queueCoopResult(kCoopMiss);
}

void missPass(Stage& stage, ScoreRecord& record, SoundStream* playerStem)
{
    if (passMissedNotes(stage, record) > 0)
        toErrorVolume(playerStem);
}

} // namespace fbz
