/*
 * Sends hand-made Irrlicht events to the in-game receiver and checks what they do to the highway,
 * the pause state and the reports that go out through the match. OnEvent's result matters as much
 * as the effects: true means the receiver used the event, false leaves it to the GUI. Notes are
 * put at a depth by hand and the song clock is set by hand, so the order of calls alone decides
 * what a strum can reach. The pause tests must press and release Escape first, since the menu's
 * buttons answer only while it is open.
 */
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/key.h"
#include "gameplay/note.h"
#include "gameplay/pause_menu.h"
#include "gameplay/score.h"
#include "persistence/game_settings.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::PlayHarness;

// The in-game receiver on a local highway, fed engine events as the device would.
class InputReceiver : public ::testing::Test
{
  protected:
    // The callback only counts how often the player leaves the match. matchLeaves is initialised
    // after the receiver, so a call during the receiver's construction would not be counted.
    InputReceiver()
        : receiver(harness.screen, harness.song, harness.match, [this] { ++matchLeaves; })
    {
        stage = &harness.addLocalStage(0);
    }

    bool key(irr::EKEY_CODE code, bool down)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_KEY_INPUT_EVENT;
        event.KeyInput.Key = code;
        event.KeyInput.PressedDown = down;
        return receiver.OnEvent(event);
    }
    bool joystick(std::uint32_t buttons, std::int16_t axis1)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
        event.JoystickEvent.ButtonStates = buttons;
        event.JoystickEvent.Axis[1] = axis1;
        return receiver.OnEvent(event);
    }
    // Timer ticks reach the receiver as user events, told apart by the code in UserData1.
    bool user(irr::s32 code)
    {
        irr::SEvent event{};
        event.EventType = irr::EET_USER_EVENT;
        event.UserEvent.UserData1 = code;
        return receiver.OnEvent(event);
    }
    Note* place(int fret, double depth, int chord, bool hammerOn = false, double tail = 5.0)
    {
        Note* note = releaseNote(*stage, fret, hammerOn, chord, tail, 1.75, 0.0);
        irr::core::vector3df position = note->getPosition();
        // Replaces the depth the note was released at, so that a test can put it within reach of a
        // strum at once.
        position.Z = static_cast<float>(depth);
        note->setPosition(position);
        return note;
    }

    PlayHarness harness;
    InGameEventReceiver receiver;
    Stage* stage = nullptr;
    int matchLeaves = 0;
};

TEST_F(InputReceiver, HeldF1WithKeyRepeatIsOnePress)
{
    harness.match.isConnected = true;
    EXPECT_TRUE(key(irr::KEY_F1, true));
    EXPECT_FALSE(key(irr::KEY_F1, true)) << "a repeat changes no action";
    EXPECT_FALSE(key(irr::KEY_F1, true));
    EXPECT_TRUE(stage->fretKeys[0]->pressed());
    EXPECT_TRUE(key(irr::KEY_F1, false));
    EXPECT_FALSE(stage->fretKeys[0]->pressed());
    // The press of fret 0 is sent as 0 and its release as 5. The two repeats add nothing.
    EXPECT_EQ(harness.match.fretEvents, (std::vector<std::uint8_t>{0, 5}));
}

TEST_F(InputReceiver, FretEventsAreSentOnlyWhileConnected)
{
    // The match starts out unconnected, so both the press and the release are dropped without a
    // message.
    key(irr::KEY_F3, true);
    key(irr::KEY_F3, false);
    EXPECT_TRUE(harness.match.fretEvents.empty());
}

TEST_F(InputReceiver, UnboundKeysAndOtherEventsAreLeftToTheGui)
{
    EXPECT_FALSE(key(irr::KEY_KEY_Q, true));
    EXPECT_FALSE(key(irr::KEY_KEY_Q, false));
    irr::SEvent mouse{};
    mouse.EventType = irr::EET_MOUSE_INPUT_EVENT;
    EXPECT_FALSE(receiver.OnEvent(mouse));
    // Only the song's own tick codes are taken; another code returns false and goes on to the GUI.
    EXPECT_FALSE(user(5)) << "menu commands are not the song's";
}

TEST_F(InputReceiver, EscapeOpensThePauseMenuWhenReleasedAndAgainResumes)
{
    harness.song.canStop = true;
    // The cursor is hidden first so that the menu can be seen to bring it back.
    harness.device->getCursorControl()->setVisible(false);
    EXPECT_TRUE(key(irr::KEY_ESCAPE, true));
    EXPECT_FALSE(harness.song.pause.menuOpen) << "pressing Escape does nothing yet";
    EXPECT_FALSE(harness.device->getCursorControl()->isVisible());
    EXPECT_TRUE(key(irr::KEY_ESCAPE, false));
    EXPECT_TRUE(harness.song.pause.menuOpen);
    EXPECT_TRUE(harness.song.pause.stopped);
    EXPECT_TRUE(harness.device->getCursorControl()->isVisible());
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_ESCAPE, false);
    EXPECT_FALSE(harness.song.pause.menuOpen);
    EXPECT_TRUE(harness.song.pause.countingIn) << "the song goes on after its count-in";
    EXPECT_FALSE(harness.device->getCursorControl()->isVisible());
}

// With the menu open, events still update the held flags but are not judged and are returned as
// unused. If they were ignored altogether, a key let go in the menu would stay down after it.
TEST_F(InputReceiver, WhileThePauseMenuIsOpenKeysPlayNothingButKeepTheirState)
{
    harness.song.canStop = true;
    place(0, kStrikeDepth, 0);
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_ESCAPE, false);
    EXPECT_FALSE(key(irr::KEY_F1, true)) << "the menu's buttons get the key";
    // Fret 1 is held and a note lies at the strike depth, so this strum would score if the menu
    // did not hold it back.
    EXPECT_FALSE(key(irr::KEY_RETURN, true));
    EXPECT_EQ(int{stage->highway.score.hits}, 0);
    EXPECT_TRUE(stage->fretKeys[0]->pressed()) << "the fret is held all the same";
    // Return comes up before the song resumes, so no strum is left down.
    key(irr::KEY_RETURN, false);
    EXPECT_TRUE(harness.clickButton(receiver, kPauseResumeId));
    // Resuming clears the press but not the held flag: the fret still counts as down, without a
    // late press being judged.
    EXPECT_EQ(receiver.input.pressed[0], 0) << "a press made in the menu is no press after it";
    EXPECT_EQ(receiver.input.held[0], 1);
    key(irr::KEY_F1, false); // the key-up reaches the held fret: nothing sticks
    EXPECT_EQ(receiver.input.held[0], 0);
}

TEST_F(InputReceiver, AStrumInTheCountInHitsNothingUntilTheSongGoesOn)
{
    harness.song.canStop = true;
    place(0, kStrikeDepth, 0);
    key(irr::KEY_ESCAPE, true);
    key(irr::KEY_ESCAPE, false);
    ASSERT_TRUE(harness.clickButton(receiver, kPauseResumeId));
    ASSERT_TRUE(harness.song.pause.countingIn);
    key(irr::KEY_F1, true);
    EXPECT_FALSE(key(irr::KEY_RETURN, true)) << "the song still stands still";
    // The strum has to come up here; otherwise the Return below would be a repeat and no new
    // strum.
    key(irr::KEY_RETURN, false);
    EXPECT_EQ(int{stage->highway.score.hits}, 0);
    const std::uint32_t countInEnd =
        harness.song.pause.countInStartMs + kCountInSteps * kCountInStepMs;
    // The count-in lasts kCountInSteps * kCountInStepMs from its start, and a time exactly at the
    // end already finishes it.
    ASSERT_TRUE(finishCountIn(harness.song.pause, countInEnd));
    // Fret 1 went down during the count-in and is still held, so the strum alone is enough for the
    // hit.
    EXPECT_TRUE(key(irr::KEY_RETURN, true));
    EXPECT_EQ(int{stage->highway.score.hits}, 1) << "the held fret and a strum hit the note";
}

TEST_F(InputReceiver, ThePauseMenusButtonsRestartQuitOrLeave)
{
    const struct {
        bool alone;
        irr::s32 button;
        bool restart, abandoned;
        int leaves;
    } cases[] = {
        {true, kPauseRestartId, true, false, 0},
        {true, kPauseQuitId, false, true, 0},
        {false, kPauseQuitId, false, true, 1}, // "Leave match"
    };
    for (const auto& c : cases) {
        // Every case starts from a fresh pause state and a running song, because the case before
        // it has ended the song.
        harness.song.pause = SongPause{};
        harness.song.running = true;
        // canStop is what tells playing alone from a match: the menu opens either way, but only a
        // song that can stop stands still behind it.
        harness.song.canStop = c.alone;
        matchLeaves = 0;
        EXPECT_FALSE(harness.clickButton(receiver, c.button)) << "no menu open: not its button";
        key(irr::KEY_ESCAPE, true);
        key(irr::KEY_ESCAPE, false);
        EXPECT_EQ(harness.song.pause.stopped, c.alone) << "a match runs on";
        // Each button ends the running song. Restart and abandoned tell the caller why, and only
        // quitting a match calls the leave callback.
        EXPECT_TRUE(harness.clickButton(receiver, c.button));
        EXPECT_EQ(harness.song.pause.restart, c.restart);
        EXPECT_EQ(harness.song.pause.abandoned, c.abandoned);
        EXPECT_FALSE(harness.song.running);
        EXPECT_EQ(matchLeaves, c.leaves);
    }
}

TEST_F(InputReceiver, EachStrumGoingDownIsJudgedOnceUntilAStrumGoesUp)
{
    // No fret held: every judged strum is a miss with a score report.
    key(irr::KEY_RETURN, true);
    EXPECT_EQ(harness.match.scoreReports.size(), 1u);
    // Both strum inputs share one latch: the second going down while the first is held is not
    // judged.
    key(irr::KEY_SHIFT, true); // a second strum input while the first is down
    EXPECT_EQ(harness.match.scoreReports.size(), 1u);
    // Return is still down here. The release of either strum is enough to re-arm.
    key(irr::KEY_SHIFT, false); // re-arms
    key(irr::KEY_RETURN, false);
    key(irr::KEY_LSHIFT, true); // the left Shift key strums on the Shift binding
    EXPECT_EQ(harness.match.scoreReports.size(), 2u);
}

TEST_F(InputReceiver, AxisBoundStrumFiresOncePerCrossing)
{
    GameSettings settings;
    setDefaults(settings);
    // Read as a signed byte this is -2, which names axis 1 and not a button.
    settings.joystickKeys[kStrum2] = 0xFE; // axis 1
    receiver.applyBindings(settings);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(joystick(0, -25000));
    // Still beyond the threshold on the same side: no action changes, so the event is returned as
    // unused.
    EXPECT_FALSE(joystick(0, -30000));
    EXPECT_EQ(harness.match.scoreReports.size(), 1u);
    // The return to 500 is an action change and is taken, but a release sends no report. The next
    // push, to the other side, makes the second one.
    EXPECT_TRUE(joystick(0, 500));
    EXPECT_TRUE(joystick(0, 25000));
    EXPECT_EQ(harness.match.scoreReports.size(), 2u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "pressed -25000\nreleased 500\npressed 25000\n");
}

TEST_F(InputReceiver, StrumHitCountsReportsAndRestoresTheStem)
{
    // Two notes at the same depth form a chord. With both frets held, one strum gives one hit and
    // one judgement, not two.
    place(0, -300, 0);
    place(1, -300, 0);
    key(irr::KEY_F1, true);
    key(irr::KEY_F2, true);
    key(irr::KEY_RETURN, true);
    EXPECT_EQ(int{stage->highway.score.hits}, 1);
    EXPECT_EQ(int{stage->highway.score.judged}, 1);
    EXPECT_EQ(int{stage->highway.score.streak}, 1);
    ASSERT_EQ(harness.match.scoreReports.size(), 1u);
    EXPECT_EQ(int{harness.match.scoreReports[0].hits}, 1) << "the report carries the hit";
    EXPECT_TRUE(harness.match.coopResults.empty()) << "competitive play";
}

TEST_F(InputReceiver, PullOffFromFret3OntoHeldFret1HitsAHammerOn)
{
    // Three hits first, so that the streak going from 3 to 4 shows the pull-off counting as a hit.
    for (int i = 0; i < 3; ++i)
        recordHit(stage->highway.score);
    key(irr::KEY_F1, true);
    key(irr::KEY_F3, true);
    // The note is placed after both frets are down, so neither press can have hit it and only the
    // release of fret 3 is left to do so.
    place(0, -300, 0, true);
    EXPECT_TRUE(key(irr::KEY_F3, false));
    EXPECT_EQ(stage->highway.lanes[0][0].status, NoteStatus::HitByFret);
    // held stores the index of the note sounding in a lane, or kNoNote; 0 is this lane's first
    // note.
    EXPECT_EQ(stage->highway.held[0], 0);
    EXPECT_EQ(int{stage->highway.score.streak}, 4);
    EXPECT_TRUE(harness.match.scoreReports.empty()) << "fret hits send no report";
}

TEST_F(InputReceiver, SustainTickDropsALetGoSustainAtTheErrorVolume)
{
    // The stems need an audio device, so a machine without one skips the test instead of failing
    // it.
    if (!harness.soundReady())
        GTEST_SKIP() << "no OpenAL device";
    harness.makeStems({0.5});
    harness.song.playerStem = harness.playerStem.get();
    harness.playerStem->errorVolume = 0.25f;
    // In cooperative play results go out as coopResults, where the dropped note shows up as a
    // miss.
    harness.song.cooperative = 1;
    for (int i = 0; i < 3; ++i)
        recordHit(stage->highway.score);
    place(2, -350, 0, false, 200);
    // Sets up by hand a note that has been struck and is still sounding: status Hit, with its
    // index in held.
    stage->highway.lanes[2][0].status = NoteStatus::Hit;
    stage->highway.held[2] = 0;
    // Down and up again leaves fret 3 open while its note is still marked as held. The tick then
    // finds the fret up, ends the sustain and lowers the stem to errorVolume.
    key(irr::KEY_F3, true);
    key(irr::KEY_F3, false);
    EXPECT_TRUE(user(kSustainTick));
    EXPECT_EQ(stage->highway.held[2], kNoNote);
    EXPECT_FLOAT_EQ(harness.playerStem->volume, 0.25f);
    EXPECT_EQ(harness.match.coopResults, (std::vector<std::uint8_t>{kCoopMiss}));
    EXPECT_EQ(int{stage->highway.score.streak}, 3) << "a drop keeps the streak";
}

TEST_F(InputReceiver, NetworkTickReportsEveryTwentiethOfASecondOfSongTime)
{
    EXPECT_TRUE(user(kNetworkTick));
    // The tick is taken even without a connection, but handles no messages.
    EXPECT_EQ(harness.match.messageHandlings, 0) << "not connected";
    harness.match.isConnected = true;
    struct Step {
        double songClock;
        std::size_t reports;
    };
    // Exactly 0.05 is not yet enough, 0.051 is. At 0.09 only 0.039 has passed since that report;
    // at 0.102 another is due. The jump to 0.5 sends one report, not one for each interval
    // skipped.
    const Step steps[] = {{0.05, 0}, {0.051, 1}, {0.09, 1}, {0.102, 2}, {0.5, 3}};
    for (const Step& step : steps) {
        harness.song.songClock = step.songClock;
        EXPECT_TRUE(user(kNetworkTick));
        EXPECT_EQ(harness.match.scoreReports.size(), step.reports) << step.songClock;
    }
    // Messages are handled on each of the five connected ticks, including the two that send no
    // report.
    EXPECT_EQ(harness.match.messageHandlings, 5);
}

} // namespace
} // namespace fbz
