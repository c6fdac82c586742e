#include "gameplay/highway_geometry.h"
#include "gameplay/note.h"
#include "gameplay/play_song.h"
#include "menus/hit_timing.h"
#include "tests/harness/chart_builder.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>

namespace fbz
{
namespace
{

using test::ChartBuilder;
using test::PlayHarness;

// Single notes on every fret at 1000 ticks per second: the hit window is 163 ms either side.
ChartBuilder singleNotes()
{
    ChartBuilder chart;
    chart.tempo(0, 1000);
    const int frets[] = {0, 2, 1, 3, 4, 2, 0, 1};
    std::uint32_t tick = 500;
    for (int fret : frets) {
        chart.chord(0, tick, {fret}, 10);
        tick += 350;
    }
    return chart;
}

struct DelayCase {
    const char* what;
    double late;       // seconds the player's strums and frets come after the notes
    double audioDelay; // seconds
    bool hitsAll;
    double medianMs; // of the hits, when they are all hit
};

class PlayDelays : public ::testing::TestWithParam<DelayCase>
{
};

TEST_P(PlayDelays, AStrumLateByTheAudioDelayIsJudgedOnTime)
{
    const DelayCase& c = GetParam();
    PlayHarness harness;
    if (!harness.soundReady())
        GTEST_SKIP() << "no OpenAL device (ALSOFT_DRIVERS=null gives one)";
    auto chart = singleNotes().build();
    const int notes = static_cast<int>(chart->notes[0].size());
    harness.addLocalStage(0);
    harness.makeStems({4.2}); // the last note leaves 3.7 s in
    harness.script = test::perfectScript(*chart, 0);
    for (test::ScriptedKey& key : harness.script)
        key.songTime += c.late;
    harness.song.audioDelay = c.audioDelay;
    ScoreRecord* result = harness.play(*chart);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(int{result->judged}, notes) << "every note is judged once, hit or passed";
    const Highway& highway = harness.screen.localStage->highway;
    for (const auto& lane : highway.lanes)
        EXPECT_TRUE(lane.empty()) << "every note runs past the line and leaves";
    if (!c.hitsAll) {
        EXPECT_LT(int{result->hits}, notes);
        return;
    }
    EXPECT_EQ(int{result->hits}, notes);
    const HitTimingSummary timing = summarizeHitTiming(highway.hitOffsetsMs);
    EXPECT_EQ(timing.hits, notes);
    // A frame of the harness's loop may post a key up to a frame after its time.
    EXPECT_NEAR(timing.medianMs, c.medianMs, 10.0);
}

INSTANTIATE_TEST_SUITE_P(
    Strums, PlayDelays,
    ::testing::Values(DelayCase{"on time without a delay", 0.0, 0.0, true, 0.0},
                      DelayCase{"80 ms late without a delay", 0.08, 0.0, true, 80.0},
                      DelayCase{"250 ms late without a delay", 0.25, 0.0, false, 0.0},
                      DelayCase{"250 ms late with 250 ms delay", 0.25, 0.25, true, 0.0},
                      DelayCase{"on time with 250 ms delay", 0.0, 0.25, false, 0.0},
                      DelayCase{"80 ms late with 80 ms delay", 0.08, 0.08, true, 0.0},
                      DelayCase{"200 ms early with -200 ms delay", -0.2, -0.2, true, 0.0}),
    [](const ::testing::TestParamInfo<DelayCase>& info) {
        std::string name;
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    });

// Where each frame of the song shows the first note against where the song clock puts it.
struct DrawnDepths {
    bool played = false;
    double worstError = 0.0;
    int samples = 0;
};

DrawnDepths playWithVideoDelay(double videoDelay, double audioDelay)
{
    DrawnDepths drawn;
    PlayHarness harness;
    if (!harness.soundReady())
        return drawn;
    ChartBuilder builder;
    builder.tempo(0, 1000).chord(0, 2500, {2}, 10);
    auto chart = builder.build();
    harness.addLocalStage(0);
    harness.makeStems({2.8});
    harness.song.videoDelay = videoDelay;
    harness.song.audioDelay = audioDelay;
    const double noteTime = chart->notes[0][0].start;
    const double speed = kStrikeDistance / 3.5; // highway units per second
    harness.onFrame = [&](PlayHarness& h) {
        const auto& lane = h.screen.localStage->noteLists[2];
        if (!h.audioRunning || lane.empty())
            return;
        const double songTime = h.song.songClock - h.audioStartClock;
        const double expected = kStrikeDepth + (noteTime - songTime - videoDelay) * speed;
        // Until the note has run its course past the line.
        if (expected < kStrikeDepth - 50.0)
            return;
        drawn.worstError =
            std::fmax(drawn.worstError, std::fabs(lane.front()->getPosition().Z - expected));
        ++drawn.samples;
    };
    drawn.played = harness.play(*chart) != nullptr;
    return drawn;
}

TEST(PlayVideoDelay, MovesEveryDrawnNoteByTheDelayTimesTheSpeed)
{
    // A tenth of a second is 8.6 units at this speed; a frame's drawing keeps within 0.5.
    struct Case {
        double video;
        double audio;
    };
    for (const Case c :
         {Case{0.0, 0.0}, Case{0.1, 0.0}, Case{-0.1, 0.0}, Case{0.3, -0.2}, Case{-0.3, 0.3}}) {
        SCOPED_TRACE(testing::Message() << "video " << c.video << " s, audio " << c.audio << " s");
        const DrawnDepths drawn = playWithVideoDelay(c.video, c.audio);
        if (!drawn.played)
            GTEST_SKIP() << "no OpenAL device (ALSOFT_DRIVERS=null gives one)";
        EXPECT_GT(drawn.samples, 20);
        EXPECT_LT(drawn.worstError, 0.5) << "the audio delay does not move what is drawn";
    }
}

} // namespace
} // namespace fbz
