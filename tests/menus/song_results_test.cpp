// The results of a song: the figures of a scripted record, their formatting, and the ranking
// of several end-of-song reports in competitive and cooperative matches.
#include "menus/song_results.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fbz
{
namespace
{

// Every call in these tests leaves the best streak at 0; the figures and the ranking are checked
// on score, hits and judged notes alone.
ScoreRecord scored(double score, std::int32_t hits, std::int32_t judged, std::int32_t best = 0)
{
    ScoreRecord record;
    record.score = score;
    record.hits = hits;
    record.judged = judged;
    record.bestStreak = best;
    return record;
}

// Builds a player who has not reported yet: only id, name and own are set, so the match keeps
// waiting until recordResult is called with the same id.
PlayerResult expected(std::uint8_t id, const wchar_t* name, bool own = false)
{
    PlayerResult player;
    player.id = id;
    player.name = name;
    player.own = own;
    return player;
}

// Ann, id 2, is the local player. The ids 2, 3 and 5 differ from the positions 0, 1 and 2, so code
// that confuses an id with an index shows up in the tests.
SongResults matchOf(bool cooperative)
{
    SongResults results;
    startSongResults(results, L"Green Notes", 0, 1, true, cooperative,
                     {expected(2, L"Ann", true), expected(3, L"Bob"), expected(5, L"Cleo")});
    return results;
}

// rankedPlayers yields positions in results.players, best first, and they are turned into ids here
// to make the expectations readable. isWinner also takes such a position, neither an id nor a
// rank.
std::vector<std::uint8_t> rankedIds(const SongResults& results)
{
    std::vector<std::uint8_t> ids;
    for (std::size_t index : rankedPlayers(results))
        ids.push_back(results.players[index].id);
    return ids;
}

TEST(ResultFigures, AccuracyHasOneDecimalCutNotRounded)
{
    // The percentage is cut after one decimal: 98985 of 100000 is 98.985 and shows 98.9, and 2 of
    // 3 is 66.66 and shows 66.6. Only a full count reaches 100.0. Nothing judged gives 0.0 instead
    // of a division by zero, and hits outside 0 to judged are held to the nearest end.
    const struct {
        std::int32_t hits, judged;
        const wchar_t* text;
    } cases[] = {
        {989, 1000, L"98.9 %"},   {98985, 100000, L"98.9 %"}, {999, 1000, L"99.9 %"},
        {9999, 10000, L"99.9 %"}, // one miss in ten thousand is no "100.0 %"
        {457, 457, L"100.0 %"},   {0, 0, L"0.0 %"},           {0, 12, L"0.0 %"},
        {1, 3, L"33.3 %"},        {2, 3, L"66.6 %"},          {90, 120, L"75.0 %"},
        {500, 12, L"100.0 %"}, // a peer's impossible claim
        {-4, 12, L"0.0 %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(accuracyText(c.hits, c.judged), c.text) << c.hits << "/" << c.judged;
}

TEST(ResultFigures, ScoresAreTruncatedAndSongTimesInMinutes)
{
    // A score drops its fraction and is held to the range of a 32-bit integer: below zero gives 0,
    // and 1e300 gives the largest value. A plain cast of 1e300 to an integer would be undefined.
    EXPECT_EQ(scoreText(14002.9), L"14002");
    EXPECT_EQ(scoreText(-0.5), L"0");
    EXPECT_EQ(scoreText(1e300), L"2147483647");
    // 77.4 seconds is one minute and 17.4 seconds; the fraction is dropped, the seconds are padded
    // to two digits and a negative time counts as zero.
    EXPECT_EQ(songTimeText(77.4), L"1:17");
    EXPECT_EQ(songTimeText(5.0), L"0:05");
    EXPECT_EQ(songTimeText(-3.0), L"0:00");
}

TEST(ResultFigures, ANewBestIsOneAboveTheStoredBest)
{
    // The comparison is strict and uses the truncated score, so 14000.9 counts as 14000 and only
    // ties the stored best, while 14001 beats it. Reporting again under the same id replaces the
    // earlier report, which lets one match step through all the cases.
    SongResults results;
    startSongResults(results, L"Green Notes", 0, 0, false, false, {expected(1, L"Me", true)});
    results.previousBest = 14000;
    EXPECT_EQ(ownRecord(results), nullptr);
    EXPECT_FALSE(isNewBest(results)); // nothing played yet
    recordResult(results, 1, L"Me", scored(14000.9, 10, 10));
    EXPECT_FALSE(isNewBest(results)); // the stored score is an integer: 14000 is no better
    recordResult(results, 1, L"Me", scored(14001.0, 10, 10));
    EXPECT_TRUE(isNewBest(results));
    results.previousBest = 0; // a first play of the slot beats nothing stored
    EXPECT_TRUE(isNewBest(results));
    // A score of 0 does not exceed a stored best of 0, so a first play without points is no new
    // best.
    recordResult(results, 1, L"Me", scored(0.0, 0, 10));
    EXPECT_FALSE(isNewBest(results));
}

TEST(ResultTitle, SongIniTitleWhenItGivesOneElseTheFolderName)
{
    struct Case {
        const char* songIni; // null: the folder has none
        const char* folderSuffix;
        const wchar_t* title;
    };
    // Section and key match in either case, as the second row shows. A missing or empty name falls
    // back to the last part of the folder path, and a trailing slash must not turn that part into
    // an empty title.
    const Case cases[] = {
        {"[song]\nname = Chaos God\nartist = The Band\n", "", L"Chaos God"},
        {"[Song]\nName = Caf\xc3\xa9 Noir\n", "", L"Caf\u00e9 Noir"}, // UTF-8 text
        {"[song]\nartist = The Band\n", "", L"chaos_god"},            // no title in it
        {"[song]\nname =\n", "", L"chaos_god"},
        {nullptr, "", L"chaos_god"},
        {nullptr, "/", L"chaos_god"}, // a folder named with its trailing slash
    };
    for (const Case& c : cases) {
        // Each case gets its own directory, so a song.ini written for one cannot supply the title
        // of the next.
        test::TempDir songs;
        const std::string folder = songs.file("chaos_god");
        std::filesystem::create_directory(folder);
        if (c.songIni != nullptr) {
            // Stops here if the file cannot be written; otherwise the fallback to the folder name
            // would look like a parsing error.
            ASSERT_TRUE(test::writeFile(folder + "/song.ini", c.songIni));
        }
        EXPECT_EQ(resultsTitle(folder + c.folderSuffix), c.title)
            << (c.songIni ? c.songIni : "no song.ini") << c.folderSuffix;
    }
}

TEST(ResultRanking, ReportedPlayersByScoreThenThoseStillPlaying)
{
    SongResults results = matchOf(false);
    // With no reports in, the players keep the order of the roster. A report then moves its player
    // ahead of all who are still playing, whatever the score.
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{2, 3, 5}));
    recordResult(results, 5, L"Cleo", scored(900.0, 9, 10));
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{5, 2, 3}));
    EXPECT_FALSE(isWinner(results, 2)); // Cleo leads, but two are still playing
    recordResult(results, 2, L"Ann", scored(1200.5, 10, 10));
    recordResult(results, 3, L"Bob", scored(300.0, 3, 10));
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{2, 5, 3}));
    EXPECT_TRUE(allReported(results));
    // Position 0 is Ann with 1200 points. Cleo, at position 2, led earlier but could not win
    // before the last report was in.
    EXPECT_TRUE(isWinner(results, 0));
    EXPECT_FALSE(isWinner(results, 1));
    EXPECT_FALSE(isWinner(results, 2));
}

TEST(ResultRanking, TiesGoByHitsThenIdAndShareTheWin)
{
    // All three scores truncate to 500, so the hits decide first: Bob and Cleo have 7 and Ann 5.
    // Bob's lower id then puts him before Cleo. The win depends on the shown score alone, so Ann
    // shares it although she ranks last.
    SongResults results = matchOf(false);
    recordResult(results, 2, L"Ann", scored(500.9, 5, 10));
    recordResult(results, 3, L"Bob", scored(500.1, 7, 10)); // the same shown score, more hits
    recordResult(results, 5, L"Cleo", scored(500.0, 7, 10));
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{3, 5, 2}));
    EXPECT_TRUE(isWinner(results, 0));
    EXPECT_TRUE(isWinner(results, 1));
    EXPECT_TRUE(isWinner(results, 2));
}

TEST(ResultRanking, CooperativeMatchesHaveABandTotalAndNoWinner)
{
    SongResults results = matchOf(true);
    recordResult(results, 2, L"Ann", scored(1200.7, 10, 10));
    // Players who have not reported add nothing to the total.
    EXPECT_EQ(bandTotal(results), 1200);
    recordResult(results, 3, L"Bob", scored(300.9, 3, 10));
    recordResult(results, 5, L"Cleo", scored(2147483647.0, 3, 10));
    // Each score is truncated before it is added: 1200.7 and 300.9 give 1500, where truncating
    // their sum would give 1501. The total of 2147485147 no longer fits 32 bits, hence the long
    // long operands.
    EXPECT_EQ(bandTotal(results), 1200LL + 300 + 2147483647LL);
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{5, 2, 3}));
    for (std::size_t index = 0; index < results.players.size(); ++index)
        EXPECT_FALSE(isWinner(results, index));
}

TEST(ResultRanking, APlayerWhoLeavesIsNoLongerWaitedForButAReportStays)
{
    SongResults results = matchOf(false);
    recordResult(results, 2, L"Ann", scored(100.0, 1, 1));
    recordResult(results, 3, L"Bob", scored(50.0, 1, 1));
    forgetPlayer(results, 3); // left after reporting
    forgetPlayer(results, 5); // left while playing
    forgetPlayer(results, 2); // the local player is never forgotten
    // Bob's entry survives because he had reported, while Cleo's is removed. Had hers stayed, the
    // match would still wait for her and Ann could not be the winner.
    EXPECT_EQ(rankedIds(results), (std::vector<std::uint8_t>{2, 3}));
    EXPECT_TRUE(allReported(results));
    EXPECT_TRUE(isWinner(results, 0));
}

TEST(ResultRanking, ALateComerIsAddedAndEveryChangeRaisesTheRevision)
{
    SongResults results = matchOf(false);
    // The tests ask only that the revision grows, not by how much, so one call may raise it by
    // more than one.
    const std::uint32_t before = results.revision;
    recordResult(results, 9, L"Dee", scored(10.0, 1, 2));
    ASSERT_EQ(results.players.size(), 4u);
    EXPECT_EQ(results.players.back().name, L"Dee");
    EXPECT_GT(results.revision, before);
    const std::uint32_t reported = results.revision;
    forgetPlayer(results, 77); // no such player: nothing changes
    EXPECT_EQ(results.revision, reported);
    // Starting the next song in the same object replaces the roster but carries the revision on.
    // If it began again from zero, a reader comparing revisions could take the new song for the
    // old state.
    startSongResults(results, L"Next", 1, 3, false, false, {expected(2, L"Ann", true)});
    EXPECT_GT(results.revision, reported);
    EXPECT_EQ(results.players.size(), 1u);
}

TEST(ResultRanking, ASongAloneHasNoWinner)
{
    SongResults results;
    startSongResults(results, L"Green Notes", 0, 0, false, false, {expected(1, L"Me", true)});
    // The only player has reported and holds the top score, which would win a competitive match of
    // several; a roster of one is the exception.
    recordResult(results, 1, L"Me", scored(10.0, 1, 1));
    EXPECT_FALSE(isWinner(results, 0));
}

} // namespace
} // namespace fbz
