/*
 * Plays short charts built in code through the whole song loop, then checks the score record, the
 * highways, the stems and the clock. A test first prepares the harness with a local stage, stems
 * and, where the player is to act, a key script and a per-frame hook; play() then runs the song to
 * its end or an early stop. Hooks count what shows while notes are on the highway, since the final
 * state no longer tells; the rest is read from the harness after play() returns.
 */
#include "gameplay/highway_layout.h"
#include "gameplay/key.h"
#include "gameplay/play_song.h"
#include "gameplay/score.h"
#include "tests/harness/chart_builder.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace fbz
{
namespace
{

using test::ChartBuilder;
using test::PlayHarness;

// Guitar chords with a chord of three, hammer-ons, sustains and a tempo change halfway.
// Slow tempos keep the hit window wide (163 ticks), so a loaded machine still plays on time.
ChartBuilder songWithEverything()
{
    ChartBuilder chart;
    chart.tempo(0, 1000).tempo(2000, 700); // the change falls at 2.0 s
    // From tick 2000 on, 700 ticks last a second, so tick 2140 falls at 2.0 + 140 / 700 = 2.2 s
    // and tick 2700 at 3.0 s. The last tail ends at tick 2840, 3.2 s, which the 3.6 s stems of the
    // tests outlast.
    chart
        .chord(0, 500, {0}, 200)        // 0.5 s
        .chord(0, 1000, {0, 1}, 100)    // 1.0 s
        .chord(0, 1200, {2}, 40, true)  // 1.2 s, hammer-on
        .chord(0, 1500, {1, 3}, 300)    // 1.5 s
        .chord(0, 1900, {4}, 4)         // 1.9 s
        .chord(0, 2140, {0, 2, 4}, 140) // 2.2 s
        .chord(0, 2420, {1}, 70, true)  // 2.6 s, hammer-on
        .chord(0, 2700, {3}, 140);      // 3.0 s, the last note
    return chart;
}

// Adds up tails per note, not per chord, because a chord of three earns its tail three times. For
// the guitar part of songWithEverything this gives 200 + 2 * 100 + 40 + 2 * 300 + 4 + 3 * 140 + 70
// + 140 = 1674 ticks.
double sustainTicksOf(const Chart& chart, int instrument)
{
    double ticks = 0;
    for (const ChartNote& note : chart.notes[instrument])
        ticks += note.endTick - note.startTick;
    return ticks;
}

// GoogleTest builds a new fixture object for each test, so the harness, its stages and its
// recorded frames never carry over from one test to the next.
class PlaySong : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip in SetUp keeps the test body from running, so the tests below need not check for
        // a sound device again.
        if (!harness.soundReady())
            GTEST_SKIP() << "no OpenAL device (ALSOFT_DRIVERS=null gives one)";
    }
    PlayHarness harness;
};

TEST_F(PlaySong, PerfectRunHitsEveryChordOnceAndScoresEveryTail)
{
    auto chart = songWithEverything().build();
    harness.addLocalStage(0);
    harness.makeStems({3.6});
    harness.script = test::perfectScript(*chart, 0);
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->hits}, 8) << "notes sharing a start count once";
    // A hit chord is judged once whatever its size: the chart holds 12 guitar notes in 8 chords,
    // and a perfect run judges 8. Compare the run without input, which judges all 12.
    EXPECT_EQ(int{result->judged}, int{result->hits});
    EXPECT_EQ(int{result->bestStreak}, 8);
    // At speed 1 a tail tick is worth 300 / 3500 of a point, the highway units it covers, so 1674
    // ticks come to about 143.49.
    const double expected = sustainTicksOf(*chart, 0) * 300.0 / 3500.0;
    EXPECT_NEAR(result->score, expected, 0.05);
    // Walks the highway's own record of notes, which must hold no pending one once the song is
    // over, whatever the score says.
    for (const auto& lane : harness.screen.localStage->highway.lanes)
        for (const HighwayNote& note : lane)
            EXPECT_NE(note.status, NoteStatus::Pending) << "a note was left unplayed";
    EXPECT_EQ(harness.song.playerStem->sound, nullptr) << "streams are released";
}

TEST_F(PlaySong, RunWithoutInputMissesEveryNote)
{
    auto chart = songWithEverything().build();
    harness.addLocalStage(0);
    harness.makeStems({3.6});
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->hits}, 0);
    // Missed chords are counted note by note, so the expected number is the size of the note list,
    // 12, and not the 8 chords.
    EXPECT_EQ(int{result->judged}, static_cast<int>(chart->notes[0].size()))
        << "each note of a missed chord is judged";
    EXPECT_EQ(double{result->score}, 0.0);
    EXPECT_FLOAT_EQ(harness.song.playerStem->volume, 0.3f) << "the stem sounds the miss";
}

// What a player sees of one run: the result, and the fret buttons at every frame.
struct HandedRun {
    // Held by value, so that it outlives the harness, which is local to playHanded.
    ScoreRecord result;
    int litFrames = 0;        // frames with a button lit
    int wronglyLitFrames = 0; // frames whose lit buttons are not the held frets' own
    int misplacedButtons = 0; // buttons off their lane's place
};

// Plays the same song in a harness of its own, so that a right-handed and a left-handed run share
// no state and can be compared field by field. Without a sound device it returns an empty run.
HandedRun playHanded(bool lefthanded, bool sloppy)
{
    HandedRun run;
    PlayHarness harness;
    if (!harness.soundReady())
        return run;
    auto chart = songWithEverything().build();
    Stage& stage = harness.addLocalStage(0, lefthanded);
    harness.makeStems({3.6});
    harness.script = test::perfectScript(*chart, 0);
    if (sloppy) {
        // Every second strum comes a quarter of a second late: a miss, and a strum at nothing.
        int strums = 0;
        // Only the press of the strum key is delayed, for the second, fourth, sixth strum and so
        // on. A quarter of a second is beyond the 163-tick window at either tempo: that is 0.163 s
        // at 1000 ticks a second and 0.233 s at 700.
        for (test::ScriptedKey& key : harness.script) {
            if (key.key == irr::KEY_RETURN && key.down && strums++ % 2 == 1)
                key.songTime += 0.25;
        }
        // The delayed presses may now stand before events that come earlier in time. Sorting
        // restores time order, and a stable sort keeps events of equal time in the order the
        // script gave them.
        std::stable_sort(harness.script.begin(), harness.script.end(),
                         [](const test::ScriptedKey& a, const test::ScriptedKey& b) {
                             return a.songTime < b.songTime;
                         });
    }
    // The hook holds references to run and stage, which both live until play() has returned. It
    // looks at the buttons on every frame because a wrong light may last for a few frames only.
    harness.onFrame = [&](PlayHarness& h) {
        bool anyLit = false, wrong = false;
        for (int fret = 0; fret < kFretCount; ++fret) {
            const bool lit = stage.fretKeys[fret]->pressed();
            anyLit = anyLit || lit;
            // Compares both ways: a button lit without its fret held is wrong, and so is a held
            // fret whose button stays dark. One wrong fret marks the whole frame.
            wrong = wrong || lit != (h.receiver->input.held[fret] != 0);
            // laneX gives the place for the chosen hand, so a button left at its right-handed
            // place counts as misplaced in a left-handed run.
            run.misplacedButtons += stage.fretKeys[fret]->x != laneX(fret, lefthanded);
        }
        run.litFrames += anyLit;
        run.wronglyLitFrames += wrong;
    };
    // If the song does not start, the result stays as constructed; the caller's check that notes
    // were judged then fails.
    if (ScoreRecord* result = harness.play(*chart))
        run.result = *result;
    return run;
}

TEST_F(PlaySong, LeftHandedPlaysExactlyLikeRightHanded)
{
    // The sloppy pass matters because a perfect run alone would not show whether misses and broken
    // streaks also come out the same for both hands.
    for (bool sloppy : {false, true}) {
        SCOPED_TRACE(sloppy ? "every second strum late" : "every chord on time");
        const HandedRun right = playHanded(false, sloppy);
        const HandedRun left = playHanded(true, sloppy);
        EXPECT_EQ(int{left.result.hits}, int{right.result.hits});
        EXPECT_EQ(int{left.result.judged}, int{right.result.judged});
        EXPECT_EQ(int{left.result.bestStreak}, int{right.result.bestStreak});
        EXPECT_EQ(int{left.result.level}, int{right.result.level});
        EXPECT_NEAR(double{left.result.score}, double{right.result.score}, 0.05);
        EXPECT_EQ(left.wronglyLitFrames, 0) << "the pressed fret's own button lights";
        EXPECT_GT(left.litFrames, 0);
        EXPECT_EQ(right.wronglyLitFrames, 0);
        EXPECT_EQ(left.misplacedButtons, 0) << "each button stands at its mirrored place";
        // Two runs that judged nothing would agree in every comparison above, so this makes sure
        // that something was played.
        EXPECT_GT(int{right.result.judged}, 0);
        if (sloppy)
            EXPECT_LT(int{right.result.hits}, int{right.result.judged});
        else
            EXPECT_EQ(int{right.result.hits}, 8);
    }
}

// A requested speed of 0.5 is raised to 1: the hit window stays at 14 units, the lead-in has its
// full length and no wait is announced.
TEST_F(PlaySong, SpeedMultiplierBelowOnePlaysAsOne)
{
    ChartBuilder builder;
    builder.tempo(0, 1000).chord(0, 500, {1}, 100).chord(0, 800, {2, 3}, 100);
    auto chart = builder.build();
    harness.addLocalStage(0);
    harness.makeStems({1.4});
    harness.script = test::perfectScript(*chart, 0);
    testing::internal::CaptureStdout();
    ScoreRecord* result = harness.play(*chart, 0.5);
    // Fetching the output also ends the capture. It comes before ASSERT_NE, which leaves the test
    // on failure and would otherwise leave standard output redirected.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Waiting"), std::string::npos);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(harness.song.speedMultiplier, 1.0);
    EXPECT_EQ(harness.screen.localStage->highway.hitWindow, 14.0f);
    EXPECT_EQ(int{result->hits}, 2);
    // Three notes of 100 ticks each, one from the first chord and two from the second: 300 * 300 /
    // 3500, about 25.71.
    EXPECT_NEAR(result->score, 3 * 100 * 300.0 / 3500.0, 0.05);
}

// At double speed notes cross the highway in 1.75 s instead of 3.5 s, so the player waits out the
// other 1.75 s to start together with players at speed 1.
TEST_F(PlaySong, DoubleSpeedWaitsForSlowerPlayersAndScoresTheSame)
{
    ChartBuilder builder;
    builder.tempo(0, 1000).chord(0, 2000, {0}, 480);
    auto chart = builder.build();
    harness.addLocalStage(0);
    harness.makeStems({2.8});
    harness.script = test::perfectScript(*chart, 0);
    testing::internal::CaptureStdout();
    ScoreRecord* result = harness.play(*chart, 2.0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Waiting for 1.75 seconds to synch with players with different speed "
                       "mutliplier.\n"),
              std::string::npos)
        << out;
    ASSERT_NE(result, nullptr);
    // The window doubles in highway units, 14 * 2 = 28, but notes also move twice as fast, so it
    // lasts as long as at speed 1.
    EXPECT_EQ(harness.screen.localStage->highway.hitWindow, 28.0f);
    EXPECT_EQ(int{result->hits}, 1);
    EXPECT_NEAR(result->score, 480 * 300.0 / 3500.0, 0.05) << "a tail is worth the same";
    // Makes sure a frame with running audio was recorded before the start clock is trusted as a
    // measure of the lead-in.
    const auto firstAudio = std::find_if(harness.frames.begin(), harness.frames.end(),
                                         [](const test::FrameSample& f) { return f.audioRunning; });
    ASSERT_NE(firstAudio, harness.frames.end());
    EXPECT_GE(harness.audioStartClock, 1.75 - 0.1) << "the lead-in lasts the travel time";
}

TEST_F(PlaySong, ChartOfAnotherDivisionLeadsInAndJudgesInSeconds)
{
    // At 150 beats a minute: a 480-tick chart leads in for 2.92 s and judges 0.136 s either
    // side; a 96-tick chart of the same song must too.
    constexpr double kLeadIn = 3500.0 / 480.0 / 2.5;
    constexpr double kOnTime = 0.8;   // seconds into the song: beat 2
    constexpr double kLateBy = 0.3;   // a strum this late is outside the window
    constexpr double kLateNote = 1.6; // beat 4
    // The fixture's harness is left unused here: a local one per pass keeps the recorded frames of
    // the two divisions apart.
    for (std::int32_t division : {96, 480}) {
        SCOPED_TRACE(testing::Message() << division << " ticks a beat");
        PlayHarness local;
        ChartBuilder builder;
        // Ticks a second grow with the division, 240 for 96 and 1200 for 480, so both charts run
        // at the same 2.5 beats a second and beat 2 falls at 0.8 s in both.
        builder.ticksPerBeat(division).tempo(0, 2.5 * division);
        builder.chord(0, static_cast<std::uint32_t>(2 * division), {1}, 0)
            .chord(0, static_cast<std::uint32_t>(4 * division), {2}, 0);
        auto chart = builder.build();
        local.addLocalStage(0);
        local.makeStems({2.4});
        // F2 and F3 hold frets 1 and 2, pressed 0.05 s ahead of the note. The first strum is
        // exact; the second comes 0.3 s late with the right fret held, so timing alone makes it a
        // miss.
        local.script = {
            {kOnTime - 0.05, irr::KEY_F2, true},
            {kOnTime, irr::KEY_RETURN, true},
            {kOnTime + 0.03, irr::KEY_RETURN, false},
            {kOnTime + 0.05, irr::KEY_F2, false},
            {kLateNote - 0.05, irr::KEY_F3, true},
            {kLateNote + kLateBy, irr::KEY_RETURN, true},
            {kLateNote + kLateBy + 0.03, irr::KEY_RETURN, false},
        };
        ScoreRecord* result = local.play(*chart);
        ASSERT_NE(result, nullptr);
        const auto firstAudio =
            std::find_if(local.frames.begin(), local.frames.end(),
                         [](const test::FrameSample& frame) { return frame.audioRunning; });
        ASSERT_NE(firstAudio, local.frames.end());
        // The clock counts from the start of the lead-in and song time from the start of the
        // audio, so their difference is the lead-in, about 2.92 s for both divisions.
        EXPECT_NEAR(firstAudio->songClock - firstAudio->songTime, kLeadIn, 0.1)
            << "the lead-in lasts the same";
        EXPECT_EQ(int{result->hits}, 1) << "the late strum misses";
    }
}

// Without a player stem the song stem takes over as the source of the clock, but it must not be
// turned down on a miss, since it carries more than the player's part.
TEST_F(PlaySong, MissingPlayerStemPlaysOnTheSongStemWhichMissesNeverTurnDown)
{
    ChartBuilder builder;
    builder.tempo(0, 1000).chord(0, 500, {0}, 30).chord(0, 800, {1}, 30);
    auto chart = builder.build();
    harness.addLocalStage(0);
    test::StemSet stems;
    stems.seconds = 1.5;
    stems.player = false;
    stems.other = false;
    harness.makeStems(stems);
    ScoreRecord* result = harness.play(*chart); // nothing pressed: both notes missed
    ASSERT_NE(result, nullptr) << "the song stem drives the clock";
    EXPECT_EQ(int{result->judged}, 2);
    EXPECT_EQ(int{result->hits}, 0);
    ASSERT_FALSE(harness.frames.empty());
    // 3.5 s of lead-in at 1000 ticks per second, then the 1.5 s stem.
    EXPECT_GE(harness.frames.back().songClock, 3.5 + 1.2)
        << "the song played to the end of its stem";
    EXPECT_NE(harness.songStream->volume, harness.screen.errorVolume)
        << "a miss does not dim the song stem";
}

// With no stem to take the clock from, play() gives up and returns null instead of a record.
TEST_F(PlaySong, WithoutAnyStemTheSongDoesNotStart)
{
    auto chart = songWithEverything().build();
    harness.addLocalStage(0);
    test::StemSet stems;
    stems.player = stems.song = stems.other = stems.drums = false;
    harness.makeStems(stems);
    EXPECT_EQ(harness.play(*chart), nullptr);
}

TEST_F(PlaySong, MissingDrumStemPlaysWithoutIt)
{
    ChartBuilder builder;
    builder.tempo(0, 1000).chord(0, 500, {0}, 30);
    auto chart = builder.build();
    harness.addLocalStage(0);
    test::StemSet stems;
    stems.seconds = 1.0;
    stems.drums = false;
    harness.makeStems(stems);
    harness.script = test::perfectScript(*chart, 0);
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->hits}, 1);
}

// The guitar uses frets 0 and 1 and the bass frets 3 and 4, so the lane alone tells whose note it
// is, and one on the wrong highway shows up at once.
TEST_F(PlaySong, CooperativeKeepsTheOtherInstrumentOffTheLocalHighway)
{
    ChartBuilder builder;
    builder.tempo(0, 1000);
    builder.chord(0, 500, {0}, 30).chord(0, 800, {1}, 30); // guitar: frets 0, 1
    builder.chord(1, 500, {3}, 30).chord(1, 700, {4}, 30).chord(1, 900, {3, 4}, 15);
    auto chart = builder.build();
    harness.addLocalStage(0);
    Stage& bassist = harness.addOtherStage(2, 1);
    Stage& guitarist = harness.addOtherStage(3, 0);
    harness.makeStems({1.6});
    int localForeign = 0, bassNotesSeen = 0, guitarNotesOnBass = 0, outOfStep = 0;
    // The counts add up over frames, so a note that was on the wrong highway for a single frame
    // still leaves its total above zero.
    harness.onFrame = [&](PlayHarness& h) {
        // A highway keeps its notes twice, as scene nodes and as a record by lane; both must grow
        // and shrink together on shown highways as on the local one.
        for (const Stage* stage : {h.screen.localStage, &bassist, &guitarist})
            for (int fret = 0; fret < kFretCount; ++fret)
                outOfStep += stage->noteLists[fret].size() != stage->highway.lanes[fret].size();
        for (int fret : {3, 4})
            localForeign += static_cast<int>(h.screen.localStage->noteLists[fret].size());
        for (int fret : {3, 4})
            bassNotesSeen += static_cast<int>(bassist.noteLists[fret].size());
        for (int fret : {0, 1})
            guitarNotesOnBass += static_cast<int>(bassist.noteLists[fret].size());
    };
    harness.script = test::perfectScript(*chart, 0);
    ScoreRecord* result = harness.play(*chart, 1.0, true, true, true);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(localForeign, 0);
    EXPECT_GT(bassNotesSeen, 0) << "bass notes reach the bassist's highway";
    EXPECT_EQ(guitarNotesOnBass, 0);
    EXPECT_EQ(outOfStep, 0) << "every highway's nodes and record hold the same notes";
    EXPECT_EQ(int{result->hits}, 2);
    EXPECT_EQ(harness.match.coopResults, (std::vector<std::uint8_t>{kCoopHit, kCoopHit}));
    EXPECT_EQ(guitarist.highway.hitWindow, 14.0f) << "shown highways get the window too";
    EXPECT_GT(harness.match.messageHandlings, 0) << "connected: messages handled per frame";
    // The two strums account for two reports, so a third can only come from the periodic ones.
    EXPECT_GT(harness.match.scoreReports.size(), 2u) << "periodic reports besides the strums";
}

// The counterpart of the cooperative test: the chart has a bass note and there is a bassist's
// stage, yet that note must never be put on it.
TEST_F(PlaySong, CompetitiveReleasesOnlyTheLocalInstrument)
{
    ChartBuilder builder;
    builder.tempo(0, 1000);
    builder.chord(0, 500, {0}, 30);
    builder.chord(1, 500, {3}, 30);
    auto chart = builder.build();
    harness.addLocalStage(0);
    Stage& bassist = harness.addOtherStage(2, 1);
    harness.makeStems({1.0});
    int bassNotesSeen = 0;
    harness.onFrame = [&](PlayHarness&) {
        bassNotesSeen += static_cast<int>(bassist.noteLists[3].size());
    };
    ASSERT_NE(harness.play(*chart, 1.0, false, true, true), nullptr);
    EXPECT_EQ(bassNotesSeen, 0) << "another instrument's highway stays empty";
}

// Stopping the song still yields a record, here with nothing judged, because the clock is far from
// the 3.5 s at which the audio would start.
TEST_F(PlaySong, StoppedDuringTheLeadInEndsWithTheRecordSoFar)
{
    auto chart = songWithEverything().build();
    harness.addLocalStage(0);
    harness.makeStems({3.6});
    harness.onFrame = [](PlayHarness& h) {
        if (h.song.songClock > 0.3)
            stopSong(h.song);
    };
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->judged}, 0);
    EXPECT_LT(harness.song.songClock, 1.0);
}

// Closing the window differs from stopping the song: play() returns null, and closedInLeadIn tells
// the caller why. The clock limit of 1.0 s shows that the rest of the 3.5 s lead-in was not waited
// out.
TEST_F(PlaySong, ClosingTheWindowDuringTheLeadInReturnsAtOnceWithoutStartingTheAudio)
{
    auto chart = songWithEverything().build();
    harness.addLocalStage(0);
    harness.makeStems({3.6});
    harness.onFrame = [](PlayHarness& h) {
        if (h.song.songClock > 0.2)
            h.device->closeDevice();
    };
    EXPECT_EQ(harness.play(*chart), nullptr);
    EXPECT_TRUE(harness.song.closedInLeadIn);
    EXPECT_FALSE(harness.audioRunning) << "the song's audio never started";
    EXPECT_LT(harness.song.songClock, 1.0);
}

} // namespace
} // namespace fbz
