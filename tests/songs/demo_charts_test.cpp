/*
 * Checks the demo songs that come with the game by loading their real charts. Every test walks
 * demoSongNames(), which the first test compares with the folder itself, so a song missing from
 * either side is noticed. The chart tests build a Chart from notes.mid, let scanAvailability or
 * buildNotes fill it in, and only then read its availability or notes, where index 0 is the guitar
 * and 1 the bass.
 */
#include "demo_songs.h"

#include "charts/chart.h"
#include "persistence/song_id.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <set>

namespace fbz
{
namespace
{

using test::demoSongFolder;
using test::demoSongNames;

// A strum longer than this in the chart is a sustain with a tail to hold.
constexpr double kSustainSeconds = 0.3;

std::string chartOf(const std::string& name)
{
    return demoSongFolder(name) + "/notes.mid";
}

// Notes struck together share a chordIndex and count once: the indices 0, 1, 1, 2 are four notes
// but three strums.
int strumCount(const std::vector<ChartNote>& notes)
{
    std::set<std::int32_t> strums;
    for (const ChartNote& note : notes)
        strums.insert(note.chordIndex);
    return static_cast<int>(strums.size());
}

TEST(DemoSongs, TheSongsFolderHoldsExactlyTheDemoSongs)
{
    const std::string songs = demoSongFolder("");
    DIR* dir = opendir(songs.c_str());
    // Fatal, because readdir must not be given a null folder.
    ASSERT_NE(dir, nullptr) << songs;
    std::set<std::string> found;
    // Names with a leading dot are skipped, which covers "." and "..". Anything else counts, so a
    // stray plain file fails the comparison too.
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            found.insert(entry->d_name);
    closedir(dir);
    const std::set<std::string> expected(demoSongNames().begin(), demoSongNames().end());
    EXPECT_EQ(found, expected);
}

TEST(DemoSongs, EveryChartHasBothPartsInAllFourDifficulties)
{
    for (const std::string& name : demoSongNames()) {
        SCOPED_TRACE(name);
        std::FILE* log = std::tmpfile();
        Chart chart(chartOf(name), log);
        scanAvailability(chart);
        for (int instrument = 0; instrument < kInstrumentCount; ++instrument)
            for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty)
                EXPECT_TRUE(chart.available[instrument][difficulty])
                    << "instrument " << instrument << " difficulty " << difficulty;
        // The position in the new temporary file is still 0 only if nothing was written to it.
        EXPECT_EQ(std::ftell(log), 0) << "the loader complained";
        std::fclose(log);
    }
}

// Each easier difficulty has fewer strums than the next harder one, and uses no more frets.
TEST(DemoSongs, EasierDifficultiesAreSparserAndNarrower)
{
    for (const std::string& name : demoSongNames()) {
        for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
            SCOPED_TRACE(name + (instrument == 0 ? " guitar" : " bass"));
            int strums[kDifficultyCount] = {};
            int highestFret[kDifficultyCount] = {};
            for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
                // Loaded anew for each difficulty, so no notes of the one before can mix into the
                // counts.
                Chart chart(chartOf(name));
                buildNotes(chart, difficulty);
                const std::vector<ChartNote>& notes = chart.notes[instrument];
                ASSERT_FALSE(notes.empty());
                strums[difficulty] = strumCount(notes);
                for (const ChartNote& note : notes)
                    highestFret[difficulty] = std::max<int>(highestFret[difficulty], note.fret);
            }
            for (int difficulty = 1; difficulty < kDifficultyCount; ++difficulty) {
                // Neighbours may be equal here: 40, 40, 55, 70 strums pass. The check after the
                // loop demands a real difference between the easiest and the hardest.
                EXPECT_LE(strums[difficulty - 1], strums[difficulty]);
                EXPECT_LE(highestFret[difficulty - 1], highestFret[difficulty]);
            }
            EXPECT_LT(strums[0], strums[kDifficultyCount - 1]);
            // Frets count from 0, so a highest fret of 2 means three frets.
            EXPECT_LE(highestFret[0], 2) << "\"Very Easy\" keeps to three frets";
        }
    }
}

// What a player should meet across the demo songs at the hardest difficulty.
TEST(DemoSongs, HardestChartsHoldChordsSustainsHammerOnsAndATempoChange)
{
    int chords = 0, sustains = 0, hammerOns = 0, tempoChanges = 0;
    for (const std::string& name : demoSongNames()) {
        Chart chart(chartOf(name));
        buildNotes(chart, kDifficultyCount - 1);
        // An index, so a chart that keeps its first tempo adds 0 and each later tempo adds 1.
        tempoChanges += chart.lastTempoIndex;
        for (const ChartNote& note : chart.notes[0]) {
            chords += note.inChord ? 1 : 0;
            // Counted per note, not per strum. A note from 1.0 to 1.25 seconds is too short, one
            // from 1.0 to 1.5 counts.
            sustains += note.end - note.start > kSustainSeconds ? 1 : 0;
            hammerOns += note.hammerOn ? 1 : 0;
        }
        for (const ChartNote& note : chart.notes[1])
            sustains += note.end - note.start > kSustainSeconds ? 1 : 0;
    }
    EXPECT_GT(chords, 0);
    EXPECT_GT(sustains, 0);
    EXPECT_GT(hammerOns, 0);
    EXPECT_GE(tempoChanges, 1);
}

// The lobby tells songs apart by their id.
TEST(DemoSongs, SongIdsDiffer)
{
    // The set keeps equal ids once, so a single clash among the songs makes it smaller than the
    // list of names.
    std::set<std::uint32_t> ids;
    for (const std::string& name : demoSongNames()) {
        std::FILE* file = std::fopen(chartOf(name).c_str(), "r");
        ASSERT_NE(file, nullptr);
        ids.insert(computeSongId(file));
        std::fclose(file);
    }
    EXPECT_EQ(ids.size(), demoSongNames().size());
}

} // namespace
} // namespace fbz
