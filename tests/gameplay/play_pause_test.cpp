// Pausing a song alone on the null driver and OpenAL's null device: the clock, the notes and
// the stems stand still together under the pause menu and go on together after Resume and its
// count-in, so a perfect player still hits every note; Restart and Quit song end the song.
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/note.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_song.h"
#include "gameplay/stage.h"
#include "platform/sound/sound_stream.h"
#include "tests/harness/chart_builder.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace fbz
{
namespace
{

using test::ChartBuilder;
using test::PlayHarness;
using test::pressEscape;
using Clock = std::chrono::steady_clock;

// Ten green notes half a second apart, from 0.5 s.
ChartBuilder tenNotes()
{
    ChartBuilder chart;
    chart.tempo(0, 1000);
    for (int note = 0; note < 10; ++note)
        chart.chord(0, 500 + 500 * note, {0}, 0);
    return chart;
}

double songTime(const PlayHarness& harness)
{
    return harness.song.songClock - harness.audioStartClock;
}

unsigned stemPosition(PlayHarness& harness)
{
    unsigned position = 0;
    harness.song.playerStem->channel.getPosition(&position, sound::kTimeUnitMs);
    return position;
}

// The depth of the first note still on the highway.
float firstNoteDepth(PlayHarness& harness)
{
    const auto& notes = harness.screen.localStage->noteLists[0];
    return notes.empty() ? 0.0f : notes.back()->getPosition().Z;
}

// Watches the song through one pause: opened at `pauseAt` seconds of song time, resumed after
// `holdFor` of real time.
struct PauseWatch {
    double pauseAt = 1.6;
    std::chrono::milliseconds holdFor{600};
    bool paused = false;
    bool resumed = false;
    Clock::time_point pausedAt;
    double clockAtPause = 0.0;
    unsigned positionAtPause = 0;
    float depthAtPause = 0.0f;
    double largestClockDrift = 0.0;
    unsigned largestPositionDrift = 0;
    float largestDepthDrift = 0.0f;
    int stoppedFrames = 0;
    bool sawCountIn = false;
    double firstClockAfter = -1.0;
    unsigned firstPositionAfter = 0;

    void frame(PlayHarness& harness)
    {
        SongState& song = harness.song;
        if (!paused && harness.audioRunning && songTime(harness) >= pauseAt) {
            pressEscape(harness);
            paused = true;
            pausedAt = Clock::now();
            return;
        }
        if (!paused)
            return;
        if (song.pause.stopped) {
            if (stoppedFrames++ == 0) {
                clockAtPause = song.songClock;
                positionAtPause = stemPosition(harness);
                depthAtPause = firstNoteDepth(harness);
            }
            largestClockDrift =
                std::max(largestClockDrift, std::fabs(song.songClock - clockAtPause));
            const unsigned position = stemPosition(harness);
            largestPositionDrift = std::max(largestPositionDrift, position - positionAtPause);
            largestDepthDrift =
                std::max(largestDepthDrift, std::fabs(firstNoteDepth(harness) - depthAtPause));
            sawCountIn = sawCountIn || song.pause.countingIn;
            if (!resumed && Clock::now() - pausedAt >= holdFor) {
                harness.clickButton(*harness.receiver, kPauseResumeId);
                resumed = true;
            }
        }
    }
    // The first frame that runs again reads the clock: from where it stopped.
    void playedFrame(PlayHarness& harness)
    {
        if (resumed && !harness.song.pause.stopped && firstClockAfter < 0) {
            firstClockAfter = harness.song.songClock;
            firstPositionAfter = stemPosition(harness);
        }
    }
};

class PlayPause : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!harness.soundReady())
            GTEST_SKIP() << "no OpenAL device (ALSOFT_DRIVERS=null gives one)";
        harness.song.canStop = true;
    }
    PlayHarness harness;
};

TEST_F(PlayPause, ClockNotesAndStemsStopTogetherAndGoOnFromWhereTheyStopped)
{
    auto chart = tenNotes().build();
    harness.addLocalStage(0);
    harness.makeStems({5.6});
    harness.script = test::perfectScript(*chart, 0);
    PauseWatch watch;
    harness.onEveryFrame = [&](PlayHarness& h) { watch.frame(h); };
    harness.onFrame = [&](PlayHarness& h) { watch.playedFrame(h); };
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(watch.resumed);
    EXPECT_GT(watch.stoppedFrames, 10);
    EXPECT_EQ(watch.largestClockDrift, 0.0) << "the song clock stands still";
    EXPECT_LE(watch.largestPositionDrift, 1u) << "the stems stand still (ms)";
    EXPECT_EQ(watch.largestDepthDrift, 0.0f) << "the notes stand still";
    EXPECT_TRUE(watch.sawCountIn);
    ASSERT_GE(watch.firstClockAfter, 0.0);
    // The first frame after the count-in comes a moment after the stems went on: the clock
    // has moved on with them from where it stopped, by that moment and not by the pause.
    // Both are read in whole milliseconds, so they may part by one.
    const long stemMovedMs =
        static_cast<long>(watch.firstPositionAfter) - static_cast<long>(watch.positionAtPause);
    const long clockMovedMs = std::lround((watch.firstClockAfter - watch.clockAtPause) * 1000.0);
    EXPECT_LE(std::labs(clockMovedMs - stemMovedMs), 1L)
        << "the clock goes on from where it stopped, with the stems";
    EXPECT_LT(stemMovedMs, 100L) << "the pause itself is not played";
    // Judgement after the pause is as exact as before it: a perfect player misses nothing.
    EXPECT_EQ(int{result->hits}, 10);
    EXPECT_EQ(int{result->judged}, 10);
    for (const double offset : harness.strumOffsets)
        EXPECT_LT(std::fabs(offset), 0.05);
}

TEST_F(PlayPause, RestartAndQuitSongEndTheSongAtOnce)
{
    for (const irr::s32 button : {kPauseRestartId, kPauseQuitId}) {
        auto chart = tenNotes().build();
        harness.addLocalStage(0);
        harness.makeStems({5.6});
        bool clicked = false;
        harness.onEveryFrame = [&](PlayHarness& h) {
            if (!h.audioRunning || songTime(h) < 1.0 || clicked)
                return;
            if (!h.song.pause.menuOpen) {
                pressEscape(h);
                return;
            }
            h.clickButton(*h.receiver, button);
            clicked = true;
        };
        ScoreRecord* result = harness.play(*chart);
        ASSERT_NE(result, nullptr);
        ASSERT_FALSE(harness.frames.empty());
        EXPECT_LT(harness.frames.back().songTime, 2.0) << "the song ended where it was left";
        EXPECT_EQ(harness.song.pause.restart, button == kPauseRestartId);
        EXPECT_EQ(harness.song.pause.abandoned, button == kPauseQuitId);
        EXPECT_EQ(harness.song.playerStem->sound, nullptr) << "streams are released";
        harness.screen.localStage->remove();
        harness.song.running = true;
    }
}

TEST_F(PlayPause, ASongPlaysFromItsLeadInAgainAfterARestart)
{
    auto chart = tenNotes().build();
    harness.addLocalStage(0);
    harness.makeStems({5.6});
    bool restarted = false;
    harness.onEveryFrame = [&](PlayHarness& h) {
        if (!restarted && h.audioRunning && songTime(h) >= 1.0) {
            pressEscape(h);
            h.clickButton(*h.receiver, kPauseRestartId);
            restarted = true;
        }
    };
    harness.play(*chart);
    ASSERT_TRUE(restarted);
    harness.screen.localStage->remove();
    harness.song.running = true;
    // The play phase plays the song again: a new chart, new stems, a new highway.
    auto again = tenNotes().build();
    harness.addLocalStage(0);
    harness.makeStems({5.6});
    harness.script = test::perfectScript(*again, 0);
    double firstClock = -1.0;
    harness.onEveryFrame = [&](PlayHarness& h) {
        if (firstClock < 0)
            firstClock = h.song.songClock;
    };
    ScoreRecord* result = harness.play(*again);
    ASSERT_NE(result, nullptr);
    EXPECT_LT(firstClock, 0.1) << "from the lead-in";
    EXPECT_FALSE(harness.song.pause.restart);
    EXPECT_EQ(int{result->hits}, 10);
    EXPECT_EQ(harness.song.timeline.highestLevel, 2);
}

} // namespace
} // namespace fbz
