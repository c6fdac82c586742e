#include "gameplay/play_song.h"

#include "charts/chart.h"
#include "gameplay/hud.h"
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/judgement_effects.h"
#include "gameplay/note.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_resources.h"
#include "gameplay/song_timing.h"
#include "gameplay/sound_stream.h"
#include "gameplay/stage.h"

#include <cstdlib>
#include <iostream>

namespace fbz
{

namespace
{

// Clear colour when the theme has none.
constexpr irr::u32 kDefaultBackground = 0x96000000;
// Exit code of the process when the window closes during the lead-in.
constexpr int kClosedDuringLeadIn = 1;

// What a frame does besides drawing.
enum class FramePass {
    Judge,   // the judgement passes and both per-frame events
    Wait,    // both per-frame events, no judgement: waiting for the other players
    Stopped, // the network event alone: the song stands still under its pause menu
};

// The four stems of a song, paused and resumed together.
struct SongStems {
    SoundStream* player = nullptr;
    SoundStream* song = nullptr;
    SoundStream* other = nullptr;
    SoundStream* drums = nullptr;
};

// The note source of a song and the walk over it.
struct NoteRelease {
    int row = 0; // chart row: the local instrument's list, or both merged
    std::uint32_t nextTick = kNoMoreNotes;
    int releasedCount = 0;
};

double timerSeconds(irr::IrrlichtDevice* device)
{
    return device->getTimer()->getTime() / 1000.0;
}

void postUserEvent(irr::IrrlichtDevice* device, irr::s32 code)
{
    irr::SEvent event;
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = code;
    event.UserEvent.UserData2 = 0;
    device->postEventFromUser(event);
}

void applyTravelTime(PlayResources& resources, double travelTime)
{
    setTravelTime(*resources.localStage, travelTime);
    if (!resources.showOthers)
        return;
    for (auto& [id, stage] : resources.otherStages)
        setTravelTime(*stage, travelTime);
}

// Only the local player's strums are judged here, so only the local highway's judgement
// takes the player's delays; they are in force before notes are released or re-timed, whose
// run past the line depends on them.
void applyDelays(PlayResources& resources, const SongTiming& timing)
{
    Highway& local = resources.localStage->highway;
    local.judgementShift = judgementShift(timing, resources.audioDelay, resources.videoDelay);
    local.unitsPerSecond = unitsPerSecond(timing);
}

void advanceSong(PlayResources& resources, const Chart& chart, SongTiming& timing,
                 double audioOffset)
{
    const bool tempoChanged = advanceTicks(timing, chart.tempoMap, chart.lastTempoIndex,
                                           resources.songClock, audioOffset);
    applyDelays(resources, timing);
    if (tempoChanged)
        applyTravelTime(resources, timing.travelTime);
}

// Releases every note whose tick the song has passed onto the highways of its instrument.
void releaseDueNotes(PlayResources& resources, Chart& chart, const SongTiming& timing,
                     NoteRelease& release)
{
    const double shownTick = drawnTickPosition(timing, resources.videoDelay);
    while (release.nextTick != kNoMoreNotes && release.nextTick < shownTick) {
        const int instrument = chart.lastRow;
        const ChartNote& note = chart.notes[instrument][chart.cursor[instrument] - 1];
        const double ticks = static_cast<double>(note.endTick) - note.startTick;
        const double tailLength = (ticks > 0 ? ticks : 0.0) * timing.unitsPerTick;
        const auto releaseOnto = [&](Stage& stage) {
            if (Note* released = releaseNote(stage, note.fret, note.hammerOn, note.chordIndex,
                                             tailLength, timing.travelTime, note.start))
                released->startTick = note.startTick;
        };
        if (instrument == resources.localInstrument)
            releaseOnto(*resources.localStage);
        if (resources.showOthers) {
            for (auto& [id, stage] : resources.otherStages) {
                if (stage->instrument == instrument)
                    releaseOnto(*stage);
            }
        }
        ++release.releasedCount;
        release.nextTick = nextNoteTick(chart, release.row);
    }
}

// Brings the notes of every highway shown to where the song's tick position puts them,
// before this frame judges and draws them.
void keepHighwaysOnTime(PlayResources& resources, const SongTiming& timing)
{
    irr::ITimer* timer = resources.device->getTimer();
    timer->tick();
    const irr::u32 now = timer->getTime();
    const double shownTick = drawnTickPosition(timing, resources.videoDelay);
    keepNotesOnTime(*resources.localStage, shownTick, timing.unitsPerTick, timing.travelTime, now);
    if (!resources.showOthers)
        return;
    for (auto& [id, stage] : resources.otherStages)
        keepNotesOnTime(*stage, shownTick, timing.unitsPerTick, timing.travelTime, now);
}

void drawStageView(PlayResources& resources, Stage& stage)
{
    resources.sceneManager->setActiveCamera(stage.camera);
    resources.driver->setViewPort(stage.hudRect);
    drawHud(stage);
    resources.driver->setViewPort(stage.viewRect);
}

// One frame: background, the per-frame events, the judgement passes (not while waiting for
// the other players or standing still), then each highway's score display before its 3D view.
void renderFrame(PlayResources& resources, FramePass pass)
{
    irr::video::IVideoDriver* driver = resources.driver;
    const irr::video::SColor background =
        resources.theme ? resources.theme->bgColor.value_or(irr::video::SColor(kDefaultBackground))
                        : irr::video::SColor(kDefaultBackground);
    driver->beginScene(true, true, background);
    for (const BackgroundImage& image : resources.backgroundImages)
        driver->draw2DImage(image.texture, irr::core::position2d<irr::s32>(image.x, image.y));
    if (pass != FramePass::Stopped)
        postUserEvent(resources.device, kSustainTick);
    postUserEvent(resources.device, kNetworkTick);

    Stage& local = *resources.localStage;
    if (pass == FramePass::Judge) {
        missPass(local, resources.playerStem);
        if (resources.showOthers) {
            for (auto& [id, stage] : resources.otherStages)
                remotePass(*stage, stage->highway.score.streak >= 1);
        }
    }
    drawStageView(resources, local);
    if (resources.showOthers) {
        for (auto& [id, stage] : resources.otherStages) {
            resources.sceneManager->drawAll();
            drawStageView(resources, *stage);
        }
    }
    resources.sceneManager->drawAll();
    driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, resources.screenWidth, resources.screenHeight));
    if (resources.pauseMenu)
        resources.pauseMenu->follow();
    resources.guiEnvironment->drawAll();
    driver->endScene();
}

// Faster players wait so that every player's audio starts at the same moment.
void waitForSlowerPlayers(PlayResources& resources, const Chart& chart, const SongTiming& timing)
{
    const double wait = synchWait(timing, chart.tempoMap);
    if (wait > 0) {
        std::cout << "Waiting for " << wait
                  << " seconds to synch with players with different speed mutliplier." << std::endl;
        irr::ITimer* timer = resources.device->getTimer();
        const irr::u32 start = timer->getTime();
        // Window messages are not pumped here; the timer is advanced by hand instead.
        while (static_cast<irr::u32>(timer->getTime() - start) / 1000.0 < wait) {
            renderFrame(resources, FramePass::Wait);
            timer->tick();
        }
    }
    resources.device->run();
}

// The score of the frame just judged, at its song time (negative during the lead-in).
void noteTimeline(PlayResources& resources, double songSeconds)
{
    noteFrame(resources.timeline, resources.localStage->highway.score, songSeconds);
}

void pauseStems(const SongStems& stems, bool paused)
{
    for (SoundStream* stem : {stems.player, stems.song, stems.other, stems.drums}) {
        if (stem && stem->sound)
            stem->channel.setPaused(paused);
    }
}

// While the song stands still under its pause menu: the engine timer stops (the notes'
// movement, the lead-in clock and the clock's correction read it) and the stems pause, so
// the clock, the notes and the audio go on together from where they stopped once the
// count-in after Resume has run. Frames are drawn without judgement meanwhile. False when
// the window closes.
bool holdWhilePaused(PlayResources& resources, const SongStems& stems)
{
    irr::ITimer* timer = resources.device->getTimer();
    timer->stop();
    pauseStems(stems, true);
    bool open = true;
    while (resources.pause.stopped && resources.songRunning) {
        if (!resources.device->run()) {
            open = false;
            break;
        }
        resources.soundSystem->update();
        renderFrame(resources, FramePass::Stopped);
        finishCountIn(resources.pause, timer->getRealTime());
    }
    timer->start();
    pauseStems(stems, false);
    return open;
}

void leadIn(PlayResources& resources, Chart& chart, SongTiming& timing, NoteRelease& release,
            const SongStems& stems)
{
    const float leadInStart = static_cast<float>(timerSeconds(resources.device));
    // Song time begins when the lead-in has run the travel time of the first tempo; tempo
    // changes are placed in song time here too, so one that falls within the first travel
    // time of the song is not taken before the audio has reached it.
    const double leadInLength = timing.travelTime;
    while (resources.songRunning) {
        if (resources.pause.stopped) {
            if (!holdWhilePaused(resources, stems))
                std::exit(kClosedDuringLeadIn);
            continue;
        }
        if (!resources.device->run())
            std::exit(kClosedDuringLeadIn);
        resources.soundSystem->update();
        resources.songClock = timerSeconds(resources.device) - leadInStart;
        advanceSong(resources, chart, timing, leadInLength);
        releaseDueNotes(resources, chart, timing, release);
        keepHighwaysOnTime(resources, timing);
        renderFrame(resources, FramePass::Judge);
        noteTimeline(resources, resources.songClock - leadInLength);
        if (timing.tickPosition >= timing.leadTicks)
            break;
    }
}

bool holdsSound(const SoundStream* stem)
{
    return stem != nullptr && stem->sound != nullptr;
}

// The stem whose position is the song clock: the player's own, or, for a song without it,
// the backing stem, then the other instrument's, then the drums; null when none loaded.
SoundStream* clockStemOf(SoundStream* playerStem, SoundStream* songStream, SoundStream* otherStem,
                         SoundStream* drumStream)
{
    for (SoundStream* stem : {playerStem, songStream, otherStem, drumStream}) {
        if (holdsSound(stem))
            return stem;
    }
    return nullptr;
}

// Starts the clock stem, then the other stems that loaded.
bool startStems(SoundStream* clockStem, SoundStream* playerStem, SoundStream* songStream,
                SoundStream* otherStem, SoundStream* drumStream)
{
    if (!clockStem || !clockStem->play())
        return false;
    for (SoundStream* stem : {playerStem, songStream, otherStem, drumStream}) {
        if (stem && stem != clockStem && stem->loaded && !stem->play())
            return false;
    }
    return true;
}

bool isPlaying(const SoundStream* stem)
{
    bool playing = false;
    return stem->sound && stem->channel.isPlaying(&playing) == sound::kResultOk && playing;
}

void playToTheEnd(PlayResources& resources, Chart& chart, SongTiming& timing, NoteRelease& release,
                  SoundStream* stem, const SongStems& stems)
{
    irr::ITimer* timer = resources.device->getTimer();
    const double audioOffset = resources.songClock;
    irr::u32 lastTimer = timer->getTime();
    while (isPlaying(stem) && resources.songRunning) {
        if (resources.pause.stopped) {
            if (!holdWhilePaused(resources, stems))
                break;
            continue;
        }
        resources.soundSystem->update();
        unsigned position = 0;
        if (stem->sound)
            stem->channel.getPosition(&position, sound::kTimeUnitMs);
        const irr::u32 now = timer->getTime();
        resources.songClock =
            songClockFromPosition(position, audioOffset, timing.previousClock, now, lastTimer);
        lastTimer = now;
        advanceSong(resources, chart, timing, audioOffset);
        releaseDueNotes(resources, chart, timing, release);
        keepHighwaysOnTime(resources, timing);
        if (!resources.device->run())
            break;
        renderFrame(resources, FramePass::Judge);
        noteTimeline(resources, resources.songClock - audioOffset);
    }
}

void releaseStems(SoundStream* playerStem, SoundStream* otherStem, SoundStream* songStream,
                  SoundStream* drumStream)
{
    for (SoundStream* stem : {playerStem, otherStem, songStream, drumStream}) {
        if (stem && stem->sound)
            stem->stop();
    }
}

} // namespace

ScoreRecord* playSong(bool cooperative, PlayResources& resources, bool connected, bool showPlayer2,
                      Chart& chart, SoundStream* songStream, SoundStream* playerStem,
                      SoundStream* otherStem, SoundStream* drumStream, double speedMultiplier)
{
    Stage* local = resources.localStage;
    if (!local || chart.tempoMap.empty())
        return nullptr;
    // A song without the player's stem plays on another; that stem is not turned down on a
    // miss.
    SoundStream* clockStem = clockStemOf(playerStem, songStream, otherStem, drumStream);
    if (!holdsSound(playerStem))
        playerStem = nullptr;
    resources.otherStem = otherStem;
    resources.playerStem = playerStem;
    resources.chart = &chart;
    resources.localInstrument = local->instrument;
    if (playerStem)
        playerStem->errorVolume = resources.errorVolume;
    resources.songClock = 0.0;
    resources.cooperative = cooperative ? 1 : 0;
    startTimeline(resources.timeline);
    resources.pause = SongPause{};
    const SongStems stems{playerStem, songStream, otherStem, drumStream};

    SongTiming timing = startTiming(chart.tempoMap, speedMultiplier, chart.ticksPerBeat);
    resources.speedMultiplier = timing.speedMultiplier;
    resources.songRunning = 1;
    resources.showOthers = showPlayer2 && connected ? 1 : 0;

    NoteRelease release;
    release.row = cooperative ? kBothInstrumentsRow : resources.localInstrument;
    release.nextTick = nextNoteTick(chart, release.row);

    const float hitWindow = static_cast<float>(timing.speedMultiplier * kHitWindowPerSpeed);
    local->highway.hitWindow = hitWindow;
    setTravelTime(*local, timing.travelTime);
    if (resources.showOthers) {
        for (auto& [id, stage] : resources.otherStages) {
            stage->highway.hitWindow = hitWindow;
            setTravelTime(*stage, timing.travelTime);
        }
    }

    waitForSlowerPlayers(resources, chart, timing);
    leadIn(resources, chart, timing, release, stems);
    if (!startStems(clockStem, playerStem, songStream, otherStem, drumStream))
        return nullptr;
    startAudioTicks(timing);
    playToTheEnd(resources, chart, timing, release, clockStem, stems);

    resources.driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, resources.screenWidth, resources.screenHeight));
    releaseStems(playerStem, otherStem, songStream, drumStream);
    return &local->highway.score;
}

} // namespace fbz
