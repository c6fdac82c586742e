// Practising a section at half speed on the null driver and OpenAL's null device: the loop
// plays its section again and again, slowed, and a player timed at half speed hits every note
// of every pass; the pause menu stops a pass as it stops a song, and ends the practice.
#include "charts/section_markers.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_song.h"
#include "tests/gameplay/practice_fixture.h"
#include "tests/harness/chart_builder.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace fbz
{
namespace
{

using test::ChartBuilder;
using test::PlayHarness;
using test::pressEscape;
using test::steadyChart;

constexpr int kHalfSpeed = 50;

// The section's notes as a player meets them pass after pass: at milliseconds of the timer
// from the first pass's audio start (a chart of 1000 ticks a second).
std::unique_ptr<Chart> notesAsPlayed(const Chart& chart, const PracticeLoop& loop, int passes)
{
    ChartBuilder played;
    played.tempo(0, 1000);
    const double passSeconds = (loop.endSeconds - loop.startSeconds) / loop.speed;
    for (int pass = 0; pass < passes; ++pass) {
        for (const ChartNote& note : chart.notes[0]) {
            if (note.startTick < loop.sectionTick || note.startTick >= loop.endTick)
                continue;
            const double seconds =
                pass * passSeconds + (note.start - loop.startSeconds) / loop.speed;
            played.chord(0, static_cast<std::uint32_t>(seconds * 1000 + 0.5), {note.fret}, 0);
        }
    }
    return played.build();
}

// The section from 1 s to 2 s of the steady chart, at half speed, played by a harness whose
// song stands still under its pause menu, as a practice alone does.
class PracticePlay : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!harness.soundReady())
            GTEST_SKIP() << "no OpenAL device (ALSOFT_DRIVERS=null gives one)";
        harness.song.canStop = true;
        harness.addLocalStage(0);
    }
    static PracticeLoop halfSpeedLoop(const Chart& chart)
    {
        PracticeSection section;
        section.startTick = 1000;
        section.endTick = 2000;
        return practiceLoop(chart, section, kHalfSpeed);
    }
    double songTime() const { return harness.song.songClock - harness.audioStartClock; }
    // The practice loops until stopped: here once `passes` passes have been played.
    void stopAfter(int passes)
    {
        harness.onFrame = [this, passes](PlayHarness& h) {
            if (h.audioRunning && songTime() > passes * passSeconds)
                stopSong(h.song);
        };
    }

    PlayHarness harness;
    std::unique_ptr<Chart> chart = steadyChart();
    PracticeLoop loop = halfSpeedLoop(*chart);
    double passSeconds = (loop.endSeconds - loop.startSeconds) / loop.speed;
};

constexpr int kPasses = 2;
constexpr int kNotesPerPass = 4;

TEST_F(PracticePlay, TwoPassesAtHalfSpeedAreHitWhole)
{
    harness.makeStems({4.0});
    harness.script = test::perfectScript(*notesAsPlayed(*chart, loop, kPasses), 0);
    stopAfter(kPasses);
    ScoreRecord* result = harness.practise(*chart, loop, 2.0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->hits}, kPasses * kNotesPerPass);
    EXPECT_EQ(int{result->judged}, int{result->hits}) << "nothing missed";
    EXPECT_EQ(int{result->bestStreak}, kPasses * kNotesPerPass)
        << "the streak runs on across the passes";

    // The audio ran through both passes, each slowed to twice its song length.
    double lastAudio = 0;
    for (const test::FrameSample& frame : harness.frames) {
        if (frame.audioRunning)
            lastAudio = frame.songTime;
    }
    EXPECT_GT(lastAudio, kPasses * passSeconds - 0.1);
    for (const test::FrameSample& frame : harness.frames)
        EXPECT_LE(frame.stemPosition, passSeconds + 0.01) << "one pass's piece at a time";
    EXPECT_EQ(harness.song.playerStem->sound, nullptr) << "streams are released";
}

TEST_F(PracticePlay, ThePauseMenuStopsAPassAndResumeGoesOnWithTheLoop)
{
    harness.makeStems({4.0});
    harness.script = test::perfectScript(*notesAsPlayed(*chart, loop, kPasses), 0);
    // Paused halfway through the first pass, resumed after 600 ms of real time.
    bool paused = false;
    bool resumed = false;
    auto pausedAt = std::chrono::steady_clock::now();
    double clockAtPause = 0.0;
    double largestDrift = 0.0;
    int stoppedFrames = 0;
    harness.onEveryFrame = [&](PlayHarness& h) {
        if (!paused && h.audioRunning && songTime() >= passSeconds / 2) {
            pressEscape(h);
            paused = true;
            pausedAt = std::chrono::steady_clock::now();
            clockAtPause = h.song.songClock;
            return;
        }
        if (!h.song.pause.stopped)
            return;
        ++stoppedFrames;
        largestDrift = std::max(largestDrift, std::fabs(h.song.songClock - clockAtPause));
        if (!resumed &&
            std::chrono::steady_clock::now() - pausedAt >= std::chrono::milliseconds(600)) {
            h.clickButton(*h.receiver, kPauseResumeId);
            resumed = true;
        }
    };
    stopAfter(kPasses);
    ScoreRecord* result = harness.practise(*chart, loop, 2.0);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(resumed);
    EXPECT_GT(stoppedFrames, 10);
    EXPECT_LT(largestDrift, 0.002) << "the clock stands still under the menu";
    EXPECT_EQ(int{result->hits}, kPasses * kNotesPerPass) << "both passes hit across the pause";
    EXPECT_EQ(int{result->judged}, int{result->hits});
    EXPECT_FALSE(harness.song.pause.abandoned);
}

TEST_F(PracticePlay, RestartAndQuitEndThePracticeAtOnce)
{
    for (const irr::s32 button : {kPauseRestartId, kPauseQuitId}) {
        harness.makeStems({4.0});
        bool clicked = false;
        // In the second pass: the loop would otherwise go on for ever.
        harness.onEveryFrame = [&](PlayHarness& h) {
            if (clicked || !h.audioRunning || songTime() < passSeconds * 1.25)
                return;
            if (!h.song.pause.menuOpen) {
                pressEscape(h);
                return;
            }
            h.clickButton(*h.receiver, button);
            clicked = true;
        };
        ScoreRecord* result = harness.practise(*chart, loop);
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(clicked);
        EXPECT_LT(harness.frames.back().songTime, passSeconds * 1.5)
            << "it ended where it was left";
        EXPECT_EQ(harness.song.pause.restart, button == kPauseRestartId);
        EXPECT_EQ(harness.song.pause.abandoned, button == kPauseQuitId);
        EXPECT_EQ(harness.song.playerStem->sound, nullptr) << "streams are released";
        harness.screen.localStage->remove();
        harness.addLocalStage(0);
        harness.song.running = true;
    }
}

TEST_F(PracticePlay, WithoutAnyStemThePracticeDoesNotStart)
{
    harness.makeStems({4.0, false, false, false, false});
    EXPECT_EQ(harness.practise(*chart, loop), nullptr);
}

} // namespace
} // namespace fbz
