#include "gameplay/play_song.h"

#include "charts/chart.h"
#include "gameplay/hud.h"
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/judgement_effects.h"
#include "gameplay/note.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_screen.h"
#include "gameplay/practice_timeline.h"
#include "gameplay/song_setup.h"
#include "gameplay/song_state.h"
#include "gameplay/song_timing.h"
#include "gameplay/stage.h"
#include "platform/joystick/joystick_events.h"
#include "platform/log/log_sink.h"
#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <sstream>
#include <string>

namespace fbz
{

namespace
{

// Clear colour when the theme has none.
constexpr irr::u32 kDefaultBackground = 0x96000000;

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

void applyTravelTime(PlayScreen& screen, SongState& song, double travelTime)
{
    setTravelTime(*screen.localStage, travelTime);
    if (!song.showOthers)
        return;
    for (auto& [id, stage] : screen.otherStages)
        setTravelTime(*stage, travelTime);
}

// Only the local player's strums are judged here, so only the local highway's judgement
// takes the player's delays; they are in force before notes are released or re-timed, whose
// run past the line depends on them.
void applyDelays(PlayScreen& screen, SongState& song, const SongTiming& timing)
{
    Highway& local = screen.localStage->highway;
    local.judgementShift = judgementShift(timing, song.audioDelay, song.videoDelay);
    local.unitsPerSecond = unitsPerSecond(timing);
}

void advanceSong(PlayScreen& screen, SongState& song, const Chart& chart, SongTiming& timing,
                 double audioOffset)
{
    const bool tempoChanged =
        advanceTicks(timing, chart.tempoMap, chart.lastTempoIndex, song.songClock, audioOffset);
    applyDelays(screen, song, timing);
    if (tempoChanged)
        applyTravelTime(screen, song, timing.travelTime);
}

// Releases every note whose tick the song has passed onto the highways of its instrument.
void releaseDueNotes(PlayScreen& screen, SongState& song, Chart& chart, const SongTiming& timing,
                     NoteRelease& release)
{
    const double shownTick = drawnTickPosition(timing, song.videoDelay);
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
        if (instrument == song.localInstrument)
            releaseOnto(*screen.localStage);
        if (song.showOthers) {
            for (auto& [id, stage] : screen.otherStages) {
                if (stage->instrument == instrument)
                    releaseOnto(*stage);
            }
        }
        ++release.releasedCount;
        release.nextTick = nextNoteTick(chart, release.row);
    }
}

// Brings the notes of every highway shown to where the tick position they show puts them,
// before this frame judges and draws them; travelTime in seconds of the engine timer.
void keepHighwaysAt(PlayScreen& screen, const SongState& song, double shownTick,
                    double unitsPerTick, double travelTime)
{
    irr::ITimer* timer = screen.device->getTimer();
    timer->tick();
    const irr::u32 now = timer->getTime();
    keepNotesOnTime(*screen.localStage, shownTick, unitsPerTick, travelTime, now);
    if (!song.showOthers)
        return;
    for (auto& [id, stage] : screen.otherStages)
        keepNotesOnTime(*stage, shownTick, unitsPerTick, travelTime, now);
}

void keepHighwaysOnTime(PlayScreen& screen, SongState& song, const SongTiming& timing)
{
    keepHighwaysAt(screen, song, drawnTickPosition(timing, song.videoDelay), timing.unitsPerTick,
                   timing.travelTime);
}

void drawStageView(PlayScreen& screen, const SongState& song, Stage& stage)
{
    screen.sceneManager->setActiveCamera(stage.camera);
    screen.driver->setViewPort(stage.hudRect);
    drawHud(stage);
    if (&stage == screen.localStage && !song.banner.empty())
        drawBanner(stage, song.banner);
    screen.driver->setViewPort(stage.viewRect);
}

// One frame: background, the per-frame events, the judgement passes (not while waiting for
// the other players or standing still), then each highway's score display before its 3D view.
void renderFrame(PlayScreen& screen, SongState& song, FramePass pass)
{
    irr::video::IVideoDriver* driver = screen.driver;
    const irr::video::SColor background =
        screen.theme ? screen.theme->bgColor.value_or(irr::video::SColor(kDefaultBackground))
                     : irr::video::SColor(kDefaultBackground);
    driver->beginScene(true, true, background);
    for (const BackgroundImage& image : screen.backgroundImages)
        driver->draw2DImage(image.texture, irr::core::position2d<irr::s32>(image.x, image.y));
    if (screen.joysticks != nullptr)
        postJoystickEvents(*screen.device, *screen.joysticks);
    if (pass != FramePass::Stopped)
        postUserEvent(screen.device, kSustainTick);
    postUserEvent(screen.device, kNetworkTick);

    Stage& local = *screen.localStage;
    if (pass == FramePass::Judge) {
        missPass(local, song.playerStem);
        if (song.showOthers) {
            for (auto& [id, stage] : screen.otherStages)
                remotePass(*stage, stage->highway.score.streak >= 1);
        }
    }
    drawStageView(screen, song, local);
    if (song.showOthers) {
        for (auto& [id, stage] : screen.otherStages) {
            screen.sceneManager->drawAll();
            drawStageView(screen, song, *stage);
        }
    }
    screen.sceneManager->drawAll();
    driver->setViewPort(irr::core::rect<irr::s32>(0, 0, screen.screenWidth, screen.screenHeight));
    if (song.pauseMenu)
        song.pauseMenu->follow();
    screen.guiEnvironment->drawAll();
    driver->endScene();
}

// Faster players wait so that every player's audio starts at the same moment.
void waitForSlowerPlayers(PlayScreen& screen, SongState& song, const Chart& chart,
                          const SongTiming& timing)
{
    const double wait = synchWait(timing, chart.tempoMap);
    if (wait > 0) {
        std::ostringstream line;
        line << "Waiting for " << wait
             << " seconds to synch with players with different speed mutliplier.";
        consoleLog().write(LogStream::Output, line.str());
        irr::ITimer* timer = screen.device->getTimer();
        const irr::u32 start = timer->getTime();
        // Window messages are not pumped here; the timer is advanced by hand instead.
        while (static_cast<irr::u32>(timer->getTime() - start) / 1000.0 < wait) {
            renderFrame(screen, song, FramePass::Wait);
            timer->tick();
        }
    }
    screen.device->run();
}

// The score of the frame just judged, at its song time (negative during the lead-in).
void noteTimeline(PlayScreen& screen, SongState& song, double songSeconds)
{
    noteFrame(song.timeline, screen.localStage->highway.score, songSeconds);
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
bool holdWhilePaused(PlayScreen& screen, SongState& song, const SongStems& stems)
{
    irr::ITimer* timer = screen.device->getTimer();
    timer->stop();
    pauseStems(stems, true);
    bool open = true;
    while (song.pause.stopped && song.running) {
        if (!screen.device->run()) {
            open = false;
            break;
        }
        screen.soundSystem->update();
        renderFrame(screen, song, FramePass::Stopped);
        finishCountIn(song.pause, timer->getRealTime());
    }
    timer->start();
    pauseStems(stems, false);
    return open;
}

// How a turn of a lead-in's loop begins: its frame is due, the song stood still under the
// pause menu until now (the loop looks at the song again), or the window closed.
enum class LeadInTurn { Frame, Paused, Closed };

LeadInTurn startLeadInTurn(PlayScreen& screen, SongState& song, const SongStems& stems)
{
    if (song.pause.stopped)
        return holdWhilePaused(screen, song, stems) ? LeadInTurn::Paused : LeadInTurn::Closed;
    if (!screen.device->run())
        return LeadInTurn::Closed;
    screen.soundSystem->update();
    return LeadInTurn::Frame;
}

// False when the window closes.
bool leadIn(PlayScreen& screen, SongState& song, Chart& chart, SongTiming& timing,
            NoteRelease& release, const SongStems& stems)
{
    const float leadInStart = static_cast<float>(timerSeconds(screen.device));
    // Song time begins when the lead-in has run the travel time of the first tempo; tempo
    // changes are placed in song time here too, so one that falls within the first travel
    // time of the song is not taken before the audio has reached it.
    const double leadInLength = timing.travelTime;
    while (song.running) {
        const LeadInTurn turn = startLeadInTurn(screen, song, stems);
        if (turn == LeadInTurn::Closed)
            return false;
        if (turn == LeadInTurn::Paused)
            continue;
        song.songClock = timerSeconds(screen.device) - leadInStart;
        advanceSong(screen, song, chart, timing, leadInLength);
        releaseDueNotes(screen, song, chart, timing, release);
        keepHighwaysOnTime(screen, song, timing);
        renderFrame(screen, song, FramePass::Judge);
        noteTimeline(screen, song, song.songClock - leadInLength);
        if (timing.tickPosition >= timing.leadTicks)
            break;
    }
    return true;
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

// Starts the clock stem, then the other stems that loaded, each by `start`: their first play,
// or a practice's replay from the loop's start.
bool startStems(bool (SoundStream::*start)(), SoundStream* clockStem, const SongStems& stems)
{
    if (!clockStem || !(clockStem->*start)())
        return false;
    for (SoundStream* stem : {stems.player, stems.song, stems.other, stems.drums}) {
        if (stem && stem != clockStem && stem->loaded && !(stem->*start)())
            return false;
    }
    return true;
}

// Hands the song's chart and stems to the song state, its clock, timeline and pause started
// anew; returns the stems as played and sets the clock stem, null when no stem loaded. A song
// without the player's stem plays on another; that stem is not turned down on a miss.
SongStems takeStems(PlayScreen& screen, SongState& song, const SongSetup& setup,
                    SoundStream** clockStem)
{
    *clockStem = clockStemOf(setup.playerStem, setup.song, setup.otherStem, setup.drums);
    SoundStream* playerStem = holdsSound(setup.playerStem) ? setup.playerStem : nullptr;
    song.otherStem = setup.otherStem;
    song.playerStem = playerStem;
    song.chart = setup.chart;
    song.localInstrument = screen.localStage->instrument;
    if (playerStem)
        playerStem->errorVolume = screen.errorVolume;
    song.songClock = 0.0;
    startTimeline(song.timeline);
    song.pause = SongPause{};
    song.closedInLeadIn = false;
    song.running = true;
    return SongStems{playerStem, setup.song, setup.otherStem, setup.drums};
}

bool isPlaying(const SoundStream* stem)
{
    bool playing = false;
    return stem->sound && stem->channel.isPlaying(&playing) == sound::kResultOk && playing;
}

void playToTheEnd(PlayScreen& screen, SongState& song, Chart& chart, SongTiming& timing,
                  NoteRelease& release, SoundStream* stem, const SongStems& stems)
{
    irr::ITimer* timer = screen.device->getTimer();
    const double audioOffset = song.songClock;
    irr::u32 lastTimer = timer->getTime();
    while (isPlaying(stem) && song.running) {
        if (song.pause.stopped) {
            if (!holdWhilePaused(screen, song, stems))
                break;
            continue;
        }
        screen.soundSystem->update();
        unsigned position = 0;
        if (stem->sound)
            stem->channel.getPosition(&position, sound::kTimeUnitMs);
        const irr::u32 now = timer->getTime();
        song.songClock =
            songClockFromPosition(position, audioOffset, timing.previousClock, now, lastTimer);
        lastTimer = now;
        advanceSong(screen, song, chart, timing, audioOffset);
        releaseDueNotes(screen, song, chart, timing, release);
        keepHighwaysOnTime(screen, song, timing);
        if (!screen.device->run())
            break;
        renderFrame(screen, song, FramePass::Judge);
        noteTimeline(screen, song, song.songClock - audioOffset);
    }
}

void releaseStems(const SongStems& stems)
{
    for (SoundStream* stem : {stems.player, stems.other, stems.song, stems.drums}) {
        if (stem && stem->sound)
            stem->stop();
    }
}

// A practice loop: its section's notes and the timing they travel by. Times in song
// seconds unless they say the engine timer's; the song runs at loop.speed of the timer.
struct PracticePlay {
    PracticeNotes notes;
    PracticeRelease release;
    SongTiming timing;            // leadTicks, unitsPerTick, and the tempo in force
    std::int32_t tempoIndex = -1; // none yet
};

std::int32_t tempoIndexAt(const std::vector<TempoEntry>& tempoMap, double seconds)
{
    const auto after = std::upper_bound(
        tempoMap.begin() + 1, tempoMap.end(), seconds,
        [](double value, const TempoEntry& entry) { return value < entry.seconds; });
    return static_cast<std::int32_t>(after - tempoMap.begin()) - 1;
}

// One practice frame at `songSeconds` of pass `pass`: the tempo, the notes due on the
// unrolled line of passes, the notes kept on time, the frame drawn and judged.
void practiceFrame(PlayScreen& screen, SongState& song, const Chart& chart,
                   const PracticeLoop& loop, PracticePlay& play, std::int32_t pass,
                   double songSeconds)
{
    SongTiming& timing = play.timing;
    const std::int32_t tempoIndex = tempoIndexAt(chart.tempoMap, songSeconds);
    if (tempoIndex != play.tempoIndex) {
        play.tempoIndex = tempoIndex;
        timing.tickRate = std::max(1.0, chart.tempoMap[tempoIndex].ticksPerSecond);
        timing.travelTime = timing.leadTicks / timing.tickRate;
        applyTravelTime(screen, song, timing.travelTime / loop.speed);
    }
    // The delays are the player's own, in seconds of the timer.
    Highway& local = screen.localStage->highway;
    local.unitsPerSecond = unitsPerSecond(timing) * loop.speed;
    local.judgementShift = (song.audioDelay + song.videoDelay) * local.unitsPerSecond;
    const double shownTick = practiceTick(chart, loop, pass, songSeconds) + timing.leadTicks +
                             song.videoDelay * loop.speed * timing.tickRate;
    const double travelTime = timing.travelTime / loop.speed;
    PassNote due;
    while (nextDueNote(play.notes, play.release, shownTick, &due)) {
        const ChartNote& note = *due.note;
        const double ticks = static_cast<double>(note.endTick) - note.startTick;
        const double tailLength = (ticks > 0 ? ticks : 0.0) * timing.unitsPerTick;
        if (Note* released = releaseNote(*screen.localStage, note.fret, note.hammerOn,
                                         due.chordIndex, tailLength, travelTime, note.start))
            released->startTick = due.tick;
    }
    keepHighwaysAt(screen, song, shownTick, timing.unitsPerTick, travelTime);
    renderFrame(screen, song, FramePass::Judge);
}

// The first pass's notes travel before its audio starts, as a song's lead-in; the pause menu
// stops it as it stops a song. False when the window closed.
bool practiceLeadIn(PlayScreen& screen, SongState& song, const Chart& chart,
                    const PracticeLoop& loop, PracticePlay& play, const SongStems& stems)
{
    const double from = practiceLeadInStart(chart, loop, play.timing.leadTicks);
    const double timerStart = timerSeconds(screen.device);
    while (song.running) {
        const LeadInTurn turn = startLeadInTurn(screen, song, stems);
        if (turn == LeadInTurn::Closed)
            return false;
        if (turn == LeadInTurn::Paused)
            continue;
        song.songClock = timerSeconds(screen.device) - timerStart;
        const double songSeconds = from + song.songClock * loop.speed;
        if (songSeconds >= loop.startSeconds)
            break;
        practiceFrame(screen, song, chart, loop, play, 0, songSeconds);
    }
    return true;
}

// One pass of the loop, as long as its audio plays; the clock stem's position is the clock.
// False when the window closed.
bool practicePass(PlayScreen& screen, SongState& song, const Chart& chart, const PracticeLoop& loop,
                  PracticePlay& play, std::int32_t pass, SoundStream* clockStem,
                  const SongStems& stems)
{
    irr::ITimer* timer = screen.device->getTimer();
    const double clockAtStart = song.songClock;
    double passClock = 0.0; // seconds of the timer since the pass's audio began
    irr::u32 lastTimer = timer->getTime();
    while (isPlaying(clockStem) && song.running) {
        if (song.pause.stopped) {
            if (!holdWhilePaused(screen, song, stems))
                return false;
            continue;
        }
        screen.soundSystem->update();
        unsigned position = 0;
        clockStem->channel.getPosition(&position, sound::kTimeUnitMs);
        const irr::u32 now = timer->getTime();
        passClock = songClockFromPosition(position, 0.0, passClock, now, lastTimer);
        lastTimer = now;
        song.songClock = clockAtStart + passClock;
        if (!screen.device->run())
            return false;
        practiceFrame(screen, song, chart, loop, play, pass, practiceSongSeconds(loop, passClock));
    }
    return true;
}

} // namespace

ScoreRecord* playSong(PlayScreen& screen, SongState& song, const SongSetup& setup)
{
    Stage* local = screen.localStage;
    if (!local || !setup.chart || setup.chart->tempoMap.empty())
        return nullptr;
    Chart& chart = *setup.chart;
    SoundStream* clockStem = nullptr;
    const SongStems stems = takeStems(screen, song, setup, &clockStem);
    song.cooperative = setup.cooperative;

    SongTiming timing = startTiming(chart.tempoMap, setup.speedMultiplier, chart.ticksPerBeat);
    song.speedMultiplier = timing.speedMultiplier;
    song.showOthers = setup.showOthers;

    NoteRelease release;
    release.row = setup.cooperative ? kBothInstrumentsRow : song.localInstrument;
    release.nextTick = nextNoteTick(chart, release.row);

    const float hitWindow = static_cast<float>(timing.speedMultiplier * kHitWindowPerSpeed);
    local->highway.hitWindow = hitWindow;
    setTravelTime(*local, timing.travelTime);
    if (song.showOthers) {
        for (auto& [id, stage] : screen.otherStages) {
            stage->highway.hitWindow = hitWindow;
            setTravelTime(*stage, timing.travelTime);
        }
    }

    waitForSlowerPlayers(screen, song, chart, timing);
    if (!leadIn(screen, song, chart, timing, release, stems)) {
        song.closedInLeadIn = true;
        releaseStems(stems);
        return nullptr;
    }
    if (!startStems(&SoundStream::play, clockStem, stems))
        return nullptr;
    startAudioTicks(timing);
    playToTheEnd(screen, song, chart, timing, release, clockStem, stems);

    screen.driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, screen.screenWidth, screen.screenHeight));
    releaseStems(stems);
    return &local->highway.score;
}

ScoreRecord* playPractice(PlayScreen& screen, SongState& song, const SongSetup& setup,
                          const PracticeLoop& loop)
{
    Stage* local = screen.localStage;
    if (!local || !setup.chart || setup.chart->tempoMap.empty())
        return nullptr;
    Chart& chart = *setup.chart;
    SoundStream* clockStem = nullptr;
    const SongStems stems = takeStems(screen, song, setup, &clockStem);
    if (!clockStem)
        return nullptr;
    song.cooperative = false;
    song.showOthers = false;

    PracticePlay play;
    play.timing = startTiming(chart.tempoMap, setup.speedMultiplier, chart.ticksPerBeat);
    song.speedMultiplier = play.timing.speedMultiplier;
    play.notes = practiceNotes(chart.notes[local->instrument], loop);
    local->highway.nextChord = play.notes.firstChord;
    local->highway.hitWindow = static_cast<float>(play.timing.speedMultiplier * kHitWindowPerSpeed);

    bool open = practiceLeadIn(screen, song, chart, loop, play, stems);
    if (!open)
        song.closedInLeadIn = true;
    for (std::int32_t pass = 0; open && song.running; ++pass) {
        if (!startStems(&SoundStream::replay, clockStem, stems))
            break;
        // How each pass goes, on standard output beside the songs' hit timing.
        consoleLog().write(LogStream::Output,
                           "Practice pass " + std::to_string(pass + 1) + " begins");
        const ScoreRecord before = local->highway.score;
        open = practicePass(screen, song, chart, loop, play, pass, clockStem, stems);
        consoleLog().write(LogStream::Output,
                           "Practice pass " + std::to_string(pass + 1) + ": " +
                               std::to_string(local->highway.score.hits - before.hits) + " of " +
                               std::to_string(local->highway.score.judged - before.judged) +
                               " notes hit");
    }

    screen.driver->setViewPort(
        irr::core::rect<irr::s32>(0, 0, screen.screenWidth, screen.screenHeight));
    releaseStems(stems);
    return song.closedInLeadIn ? nullptr : &local->highway.score;
}

} // namespace fbz
