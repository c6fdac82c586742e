/*
 * Turns engine events into play: an input event updates the shared input state, the frets that
 * changed are shown on screen, and the changed action then reaches the fret judgement, the strum
 * judgement or the pause menu. Two user events posted by the play loop drive the sustain pass and
 * the network instead. The local stage may be null, and then input is still tracked and reported
 * but nothing is judged. While the song stands still, held frets stay up to date but only the quit
 * action gets through.
 */
#include "gameplay/in_game_event_receiver.h"

#include "gameplay/judgement.h"
#include "gameplay/judgement_effects.h"
#include "gameplay/key.h"
#include "gameplay/match_hooks.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_screen.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "persistence/action_events.h"
#include "persistence/game_settings.h"
#include "platform/joystick/joystick_events.h"

namespace fbz
{

InGameEventReceiver::InGameEventReceiver(PlayScreen& screen, SongState& song, MatchHooks& match,
                                         std::function<void()> leaveMatch)
    : screen_(screen), song_(song), match_(match), leaveMatch_(std::move(leaveMatch))
{
}

void InGameEventReceiver::applyBindings(const GameSettings& settings)
{
    // The qualifier is needed: inside the class the bare name finds this one-argument member,
    // which hides the namespace function.
    fbz::applyBindings(input, settings.keys, settings.joystickKeys, settings.joystickAxes);
}

bool InGameEventReceiver::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_USER_EVENT) {
        AxisMotion motion;
        if (readAxisMotion(event, motion))
            return onAxisMotion(motion.axis, motion.value);
        return onUserEvent(event.UserEvent.UserData1);
    }
    if (event.EventType == irr::EET_GUI_EVENT) {
        if (event.GUIEvent.EventType == irr::gui::EGET_BUTTON_CLICKED &&
            event.GUIEvent.Caller != nullptr)
            return onPauseButton(event.GUIEvent.Caller->getID());
        return false;
    }
    ActionChange change;
    if (!applyInputEvent(input, event, sustainedFrets(), change))
        return false;
    showPressedFrets(change.heldChanged);
    // Comes after the held state is updated and shown, so that fret keys stay correct through a
    // pause; returning false leaves the key to the menu.
    if (songStandsStill() && change.lastAction != kQuit)
        return false;
    return actOn(change.lastAction);
}

// Nothing plays while the song stands still: under the menu and through the count-in.
bool InGameEventReceiver::songStandsStill() const
{
    const SongPause& pause = song_.pause;
    return pause.menuOpen || pause.stopped;
}

// Resume, Restart, and Quit song or Leave match.
bool InGameEventReceiver::onPauseButton(irr::s32 id)
{
    SongPause& pause = song_.pause;
    if (!pause.menuOpen)
        return false;
    switch (id) {
    case kPauseResumeId:
        // Real time keeps running even when the engine's virtual timer is stopped or slowed.
        resumeSong(pause, screen_.device->getTimer()->getRealTime());
        clearPresses(input);
        screen_.device->getCursorControl()->setVisible(false);
        return true;
    case kPauseRestartId:
        restartSong(pause);
        stopSong(song_);
        return true;
    case kPauseQuitId:
        abandonSong(pause);
        stopSong(song_);
        // Only a song that cannot be stopped on its own makes quitting leave the match; the
        // callback is tested because calling an empty std::function throws.
        if (!song_.canStop && leaveMatch_)
            leaveMatch_();
        return true;
    default:
        return false;
    }
}

void InGameEventReceiver::togglePauseMenu()
{
    SongPause& pause = song_.pause;
    irr::gui::ICursorControl* cursor = screen_.device->getCursorControl();
    if (pause.menuOpen) {
        resumeSong(pause, screen_.device->getTimer()->getRealTime());
        clearPresses(input);
        cursor->setVisible(false);
    } else {
        openPauseMenu(pause, song_.canStop);
        cursor->setVisible(true);
    }
}

bool InGameEventReceiver::onUserEvent(irr::s32 code)
{
    Stage* stage = screen_.localStage;
    if (code == kSustainTick) {
        if (stage && updateSustains(*stage, input, song_.speedMultiplier))
            applyDrop(song_, match_);
        return true;
    }
    if (code == kNetworkTick) {
        if (!match_.connected())
            return true;
        match_.handleReceivedMessages();
        // Measured in song time, so a standing clock sends nothing. With frames of 0.02 s a report
        // goes out every third frame, at 0.06 s, and the interval restarts from there, so a long
        // frame causes no burst.
        if (song_.songClock - lastReportClock > kScoreReportInterval && stage) {
            lastReportClock = song_.songClock;
            match_.queueScoreReport(stage->highway.score);
        }
        return true;
    }
    return false;
}

// Every action the motion changed is acted on, in turn: both strum directions of one bar
// can change in one motion.
bool InGameEventReceiver::onAxisMotion(int axis, int value)
{
    const AxisChanges changes = applyAxisMotion(input, axis, value, sustainedFrets());
    showPressedFrets(changes.heldChanged);
    bool used = false;
    for (int i = 0; i < changes.count; ++i) {
        const int action = changes.actions[i];
        // actOn stands before the || so that a later action still runs when an earlier one was
        // used.
        if (!songStandsStill() || action == kQuit)
            used = actOn(action) || used;
    }
    return used;
}

std::uint8_t InGameEventReceiver::sustainedFrets() const
{
    // One bit per fret: sustains on frets 0 and 2 give 5.
    std::uint8_t mask = 0;
    if (const Stage* stage = screen_.localStage) {
        for (int fret = 0; fret < kFretCount; ++fret) {
            if (stage->highway.held[fret] != kNoNote)
                mask |= 1u << fret;
        }
    }
    return mask;
}

void InGameEventReceiver::showPressedFrets(std::uint8_t heldChanged)
{
    Stage* stage = screen_.localStage;
    if (!stage)
        return;
    for (int fret = 0; fret < kFretCount; ++fret) {
        if (heldChanged & (1u << fret))
            stage->fretKeys[fret]->setPressed(input.held[fret]);
    }
}

bool InGameEventReceiver::actOn(int action)
{
    if (action < 0)
        return false;
    // Fret actions are numbered from 0 up to kFret5, so the action serves directly as the fret
    // index.
    if (action <= kFret5)
        actOnFret(action);
    else if (action == kStrum1 || action == kStrum2)
        actOnStrum(action);
    else if (!input.pressed[kQuit])
        togglePauseMenu(); // the quit action went up
    return true;
}

void InGameEventReceiver::actOnFret(int fret)
{
    // Reported before judging, because the judgement may clear the press flags, as it does when
    // the streak is 0, and the press would then go unsent.
    if (match_.connected()) {
        if (input.pressed[fret])
            match_.queueFretEvent(static_cast<std::uint8_t>(fret));
        else if (input.released[fret])
            match_.queueFretEvent(static_cast<std::uint8_t>(fret + kFretReleasedOffset));
    }
    Stage* stage = screen_.localStage;
    if (stage && judgeFretChange(*stage, input) == Judgement::Hit)
        applyHit(screen_, song_, match_, false);
}

void InGameEventReceiver::actOnStrum(int action)
{
    // Both strum actions share one latch: while it is set, a press of either is ignored, and the
    // release of either clears it. A NoEffect result, such as strumming a hammer-on already hit by
    // a fret, counts as neither hit nor miss.
    if (input.pressed[action] && !input.strumLatch) {
        input.strumLatch = true;
        Stage* stage = screen_.localStage;
        if (!stage)
            return;
        const Judgement result = judgeStrum(*stage, input);
        if (result == Judgement::Miss)
            applyStrumMiss(screen_, song_, match_);
        else if (result == Judgement::Hit)
            applyHit(screen_, song_, match_, true);
    } else if (!input.pressed[action] && input.strumLatch) {
        input.strumLatch = false;
    }
}

} // namespace fbz
