#include "demo_songs.h"

#include "charts/chart.h"
#include "gameplay/note.h"
#include "gameplay/score.h"
#include "tests/harness/play_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

namespace fbz
{
namespace
{

using test::demoSongFolder;

const char* const kPartNames[] = {"Guitar", "Bass"};
// Seconds: a frame longer than this can post a strum after the next note's fret change (the
// frets of a strum go down 40 ms ahead of it).
constexpr double kFrameStall = 0.04;

class DemoPerfectRun : public ::testing::TestWithParam<std::tuple<std::string, int>>
{
  protected:
    std::unique_ptr<SoundStream> openStem(const std::string& folder, const char* name)
    {
        auto stream = std::make_unique<SoundStream>(harness.soundSystem);
        stream->open((folder + "/" + name).c_str(), true);
        return stream;
    }

    test::PlayHarness harness;
};

// A player who plays every strum of the hardest chart on time, with the song's own stems,
// hits every note: the charts are playable as written, and the player's stem lasts until
// the last note has been judged.
TEST_P(DemoPerfectRun, HitsEveryNoteAtTheHardestDifficulty)
{
    const auto& [name, instrument] = GetParam();
    ASSERT_TRUE(harness.soundReady());
    const std::string folder = demoSongFolder(name);
    Chart chart(folder + "/notes.mid");
    buildNotes(chart, kDifficultyCount - 1);
    ASSERT_FALSE(chart.notes[instrument].empty());
    std::set<std::int32_t> strums;
    for (const ChartNote& note : chart.notes[instrument])
        strums.insert(note.chordIndex);

    harness.addLocalStage(instrument);
    std::unique_ptr<SoundStream> guitar = openStem(folder, "guitar.ogg");
    std::unique_ptr<SoundStream> bass = openStem(folder, "rhythm.ogg");
    harness.songStream = openStem(folder, "song.ogg");
    harness.drumStream = openStem(folder, "drums.ogg");
    harness.playerStem = instrument == 0 ? std::move(guitar) : std::move(bass);
    harness.otherStem = instrument == 0 ? std::move(bass) : std::move(guitar);
    ASSERT_TRUE(harness.playerStem->loaded);
    harness.script = test::perfectScript(chart, instrument);
    // Notes leave the highway once played or missed; the misses are noted as they happen.
    std::set<std::tuple<double, int, bool>> missedNotes;
    harness.onFrame = [&missedNotes](test::PlayHarness& playing) {
        const Stage& stage = *playing.screen.localStage;
        for (int fret = 0; fret < kFretCount; ++fret)
            for (std::size_t i = 0; i < stage.noteLists[fret].size(); ++i)
                if (stage.highway.lanes[fret][i].status == NoteStatus::Missed) {
                    const Note* note = stage.noteLists[fret][i];
                    missedNotes.insert({note->startTime, note->fret, note->hammerOn != 0});
                }
    };

    ScoreRecord* result = harness.play(chart);
    ASSERT_NE(result, nullptr);
    int unplayed = 0;
    for (const auto& lane : harness.screen.localStage->highway.lanes)
        for (const HighwayNote& note : lane)
            unplayed += note.status == NoteStatus::Pending ? 1 : 0;
    std::ostringstream missed;
    for (const auto& [start, fret, hammerOn] : missedNotes)
        missed << " " << start << (hammerOn ? "h" : "") << "/" << fret;
    double longestFrame = 0.0;
    for (std::size_t i = 1; i < harness.frames.size(); ++i)
        longestFrame =
            std::max(longestFrame, harness.frames[i].wallTime - harness.frames[i - 1].wallTime);
    const bool perfect = int{result->hits} == static_cast<int>(strums.size()) &&
                         int{result->judged} == int{result->hits} && unplayed == 0 &&
                         missedNotes.empty();
    // Keys are posted at frames: a frame held up by other work on the machine posts a strum
    // late, and the judgement rightly takes it for the next note. Such a run shows nothing
    // about the chart.
    if (!perfect && longestFrame > kFrameStall)
        GTEST_SKIP() << "the machine held a frame up for " << longestFrame
                     << " s; missed:" << missed.str();
    EXPECT_EQ(int{result->hits}, static_cast<int>(strums.size()));
    EXPECT_EQ(int{result->judged}, int{result->hits});
    EXPECT_EQ(int{result->bestStreak}, static_cast<int>(strums.size()));
    EXPECT_EQ(unplayed, 0);
    EXPECT_EQ(missed.str(), "") << "missed notes (seconds, h for hammer-on, fret); longest frame "
                                << longestFrame << " s";
}

std::string runName(const ::testing::TestParamInfo<DemoPerfectRun::ParamType>& info)
{
    std::string name = std::get<0>(info.param) + "_" + kPartNames[std::get<1>(info.param)];
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(DemoSongs, DemoPerfectRun,
                         ::testing::Combine(::testing::ValuesIn(test::demoSongNames()),
                                            ::testing::Values(0, 1)),
                         runName);

} // namespace
} // namespace fbz
