// The match state's records on plain data: the server's record, upsert and name lookup, the
// leader's instrument, and the numbers of a score line.
#include "shell/match_state.h"

#include "net/score_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace fbz
{
namespace
{

// Each test builds its own MatchState, changes it through the free functions and reads the records
// back from the players map by id, so no test depends on another. A fresh state already holds one
// record under kServerId, and every expected map size counts it. The leader tests join leaderId to
// those records, and the id may name a record that isn't there. The score line tests need no state
// and check pure number conversions.
TEST(MatchRecords, StartsWithTheServerRecordOnly)
{
    const MatchState state;
    ASSERT_EQ(state.players.size(), 1u);
    EXPECT_STREQ(state.players.at(kServerId).name, "Server");
    EXPECT_EQ(state.players.at(kServerId).ready, 1);
    EXPECT_EQ(state.players.at(kServerId).hasSong, 0);
    EXPECT_EQ(state.players.at(kServerId).instrument, kGuitar);
    EXPECT_STREQ(playerName(state, kServerId), "Server");
}

TEST(MatchRecords, UpsertResetsReadyAndSongAndCutsTheName)
{
    MatchState state;
    PlayerRecord* record = upsertPlayer(state, 4, "Ann", kBass);
    ASSERT_NE(record, nullptr);
    // Both flags are raised first so that the second upsert has something to reset.
    record->ready = 1;
    record->hasSong = 1;
    // One character more than fits: the stored name keeps kNameFieldSize - 1 characters, which
    // leaves the last place for the terminating zero.
    const std::string longName(kNameFieldSize, 'n');
    record = upsertPlayer(state, 4, longName, kGuitar);
    EXPECT_EQ(std::string(record->name), std::string(kNameFieldSize - 1, 'n'));
    EXPECT_EQ(record->ready, 0);
    EXPECT_EQ(record->hasSong, 0);
    EXPECT_EQ(record->instrument, kGuitar);
    // The server and id 4: the second upsert reused the record instead of adding one.
    EXPECT_EQ(state.players.size(), 2u);
}

TEST(MatchRecords, TheServerRecordIsNeverReplaced)
{
    MatchState state;
    // The refusal is reported as a null pointer, so callers that may pass kServerId must check
    // before they write through the result.
    EXPECT_EQ(upsertPlayer(state, kServerId, "Mallory", kBass), nullptr);
    EXPECT_STREQ(playerName(state, kServerId), "Server");
}

TEST(MatchRecords, LookingUpAStrangerGivesTheEmptyNameAndAddsNobody)
{
    const MatchState state;
    EXPECT_STREQ(playerName(state, 200), "");
    EXPECT_EQ(state.players.size(), 1u);
}

TEST(MatchRecords, ANewConnectionForgetsEveryoneButTheServer)
{
    MatchState state;
    upsertPlayer(state, 1, "A", kGuitar);
    upsertPlayer(state, 2, "B", kBass);
    // The leader is one of the players about to go, so keeping this id would leave it pointing at
    // no record.
    state.leaderId = 2;
    forgetPlayers(state);
    EXPECT_EQ(state.players.size(), 1u);
    EXPECT_STREQ(playerName(state, kServerId), "Server");
    EXPECT_EQ(state.leaderId, 0);
}

TEST(LeaderInstrument, EveryRecordTakesTheLeadersInstrument)
{
    MatchState state;
    upsertPlayer(state, 1, "Lead", kBass);
    upsertPlayer(state, 2, "Other", kGuitar);
    state.leaderId = 1;
    // The instrument is both returned and written into the other records, here turning player 2
    // from guitar to bass.
    EXPECT_EQ(applyLeaderInstrument(state), kBass);
    EXPECT_EQ(state.players.at(2).instrument, kBass);
}

TEST(LeaderInstrument, WithoutALeaderRecordEverybodyPlaysGuitar)
{
    MatchState state;
    upsertPlayer(state, 2, "Other", kBass);
    // No record has id 9, so the fallback has to overwrite the bass that player 2 chose.
    state.leaderId = 9;
    EXPECT_EQ(applyLeaderInstrument(state), kGuitar);
    EXPECT_EQ(state.players.at(2).instrument, kGuitar);
}

struct ScoreCase {
    double score;
    std::int32_t shown;
};

class ScoreTruncation : public ::testing::TestWithParam<ScoreCase>
{
};

TEST_P(ScoreTruncation, TowardZeroAndInsideTheIntegerRange)
{
    EXPECT_EQ(truncatedScore(GetParam().score), GetParam().shown);
}

// 812.99 gives 812, so nothing is rounded up, and -0.5 gives 0 where rounding down would give -1.
// Casting a double outside the integer's range is undefined in C++, so huge values and infinity
// must end at the nearest limit, and NaN becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScoreTruncation,
    ::testing::Values(ScoreCase{812.5, 812}, ScoreCase{812.99, 812}, ScoreCase{-0.5, 0},
                      ScoreCase{1e300, std::numeric_limits<std::int32_t>::max()},
                      ScoreCase{-1e300, std::numeric_limits<std::int32_t>::min()},
                      ScoreCase{std::nan(""), 0},
                      ScoreCase{std::numeric_limits<double>::infinity(),
                                std::numeric_limits<std::int32_t>::max()}));

TEST(Accuracy, HitsPerJudgedNoteInPercent)
{
    EXPECT_DOUBLE_EQ(accuracyPercent(90, 120), 75.0);
    // With no judged notes the division would be 0 / 0, so zero is expected instead of NaN.
    EXPECT_DOUBLE_EQ(accuracyPercent(0, 0), 0.0);
}

} // namespace
} // namespace fbz
