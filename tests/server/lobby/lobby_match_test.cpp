// The start of a match, its end, and the departures that hand the lead on.
#include "tests/server/lobby/lobby_fixture.h"

namespace fbz::test
{
namespace
{

// Ann (1, leader), Bob (2), Cy (3); Ann selected "Anthem" and started the game.
class LobbyMatchTest : public LobbyTest
{
  protected:
    // StartGame only opens the wait for the match: after it the lobby still reports no song in
    // progress until the SynchStart frames arrive. None of the three has sent FileCheck or Ready
    // here, so the tests also show that a start does not depend on those flags.
    void SetUp() override
    {
        joinThree();
        send(1, songSelectedFrame(1, 99, "Anthem", 1, 0, 0));
        send(1, emptyFrame(1, MessageId::StartGame));
    }

    // The relay list of the result tells the two outcomes apart: empty while the lobby still
    // waits, and the ids of the logged-in members once this frame started the match.
    LobbyEffects synch(std::uint8_t from)
    {
        return send(from, emptyFrame(from, MessageId::SynchStart));
    }
};

TEST_F(LobbyMatchTest, MatchStartsWhenTheLastMemberWaits)
{
    EXPECT_TRUE(synch(1).relayTo.empty()) << "one of three waits";
    EXPECT_TRUE(synch(2).relayTo.empty()) << "two of three wait";
    EXPECT_FALSE(lobby.songInProgress());
    const LobbyEffects start = synch(3);
    EXPECT_EQ(start.relayTo, (Ids{1, 2, 3})) << "to everybody, the sender included";
    EXPECT_EQ(linesOf(start, LogStream::Output),
              (std::vector<std::string>{"starting to play song Anthem"}));
    EXPECT_TRUE(lobby.songInProgress());
}

TEST_F(LobbyMatchTest, RepeatedSynchStartForcesTheStart)
{
    // Only Ann waits, so one of three is counted. Her second SynchStart starts the match for Bob
    // and Cy as well, although neither has sent one.
    EXPECT_TRUE(synch(1).relayTo.empty());
    const LobbyEffects start = synch(1);
    EXPECT_EQ(start.relayTo, (Ids{1, 2, 3}));
    EXPECT_EQ(linesOf(start, LogStream::Output),
              (std::vector<std::string>{"starting to play songAnthem"}));
}

TEST_F(LobbyMatchTest, ConnectionsNotLoggedInNeitherDelayNorHearTheStart)
{
    lobby.connect(4);
    // The leader may send StartGame again before the match begins. Connection 4 is missing from
    // the targets, and the three SynchStart frames that follow are enough although four
    // connections exist.
    EXPECT_EQ(send(1, emptyFrame(1, MessageId::StartGame)).relayTo, (Ids{1, 2, 3}));
    synch(1);
    synch(2);
    EXPECT_EQ(synch(3).relayTo, (Ids{1, 2, 3}))
        << "the connection without a login is not waited for";
}

TEST_F(LobbyMatchTest, StartGameForgetsEarlierWaitsAndTheStartClearsReady)
{
    // FileCheck 1 has to come first, because a Ready from a member without the song is dropped.
    // Without it Bob would not be ready at all and the last check of this test would pass for
    // nothing.
    send(2, byteFrame(2, MessageId::FileCheck, 1));
    send(2, byteFrame(2, MessageId::Ready, 1));
    // This wait is the one to be forgotten. If it survived the StartGame below, Ann's next
    // SynchStart would count as a repeat and force the start, so its relay list would be 1, 2, 3
    // instead of empty.
    synch(1);
    send(1, emptyFrame(1, MessageId::StartGame));
    EXPECT_TRUE(synch(1).relayTo.empty()) << "after StartGame a SynchStart is no repeat";
    synch(2);
    EXPECT_EQ(synch(3).relayTo, (Ids{1, 2, 3}));
    EXPECT_FALSE(lobby.member(2)->ready);
}

TEST_F(LobbyMatchTest, NewcomerDuringAMatchGetsTheNoticeAndEndOfSongEndsIt)
{
    synch(1);
    synch(2);
    synch(3);
    // The lobby takes its time from the fixture's clock, so moving it by 75 after the start is
    // what puts "75 seconds ago" into the notice.
    now += 75;
    const LobbyEffects late = join(4, "Late");
    // The notice has to be the last frame a newcomer gets. Its sender id is 0, as in the other
    // frames that come from the server itself.
    const Sent notice = sentOf(late).back();
    EXPECT_EQ(notice.to, 4);
    EXPECT_EQ(notice.frame,
              textFrame(0, "The current song was started 75 seconds ago, you will have to wait "
                           "until it finishes before you can start playing."));

    // A report from a single member ends the match for the whole lobby, though Ann and Cy have
    // sent none. The accuracy comes from the last two numbers: 3 of 4 gives 75. Late, who joined
    // during the match, is among the targets.
    const LobbyEffects end = send(2, scoreFrame(2, MessageId::EndOfSongReport, 1234.5, 3, 4));
    EXPECT_EQ(linesOf(end, LogStream::Output),
              (std::vector<std::string>{"Bob scored: 1234.5", "Accuracy: 75"}));
    EXPECT_EQ(end.relayTo, (Ids{1, 3, 4}));
    EXPECT_FALSE(lobby.songInProgress());

    // With no match running, the GameMode frame is the last one of a login. Late got the notice
    // after that point, so comparing the last frame is enough to tell the two cases apart.
    const LobbyEffects later = join(5, "Later");
    EXPECT_EQ(sentOf(later).back(), (Sent{5, intFrame(0, MessageId::GameMode, 0)}))
        << "the match ended: no notice";
}

TEST_F(LobbyMatchTest, EndOfSongWithNothingJudgedLogsOnlyTheScore)
{
    // With 0 of 0 there is no ratio to compute, so the accuracy line is left out. No SynchStart
    // was sent either: the score is logged even when no match is in progress.
    const LobbyEffects end = send(3, scoreFrame(3, MessageId::EndOfSongReport, 0.0, 0, 0));
    EXPECT_EQ(linesOf(end, LogStream::Output), (std::vector<std::string>{"Cy scored: 0"}));
}

TEST_F(LobbyMatchTest, LastMemberLeavingDuringAMatchResetsTheLobby)
{
    synch(1);
    synch(2);
    synch(3);
    lobby.leave(1);
    lobby.leave(2);
    const LobbyEffects last = lobby.leave(3);
    EXPECT_EQ(linesOf(last, LogStream::Output),
              (std::vector<std::string>{"Client ID 3 disconnected", "number of clients: 0"}));
    EXPECT_FALSE(lobby.songInProgress());

    // The id 1 is free again, and its new owner becomes leader of an empty lobby. A song kept from
    // the last match would add a frame to this login, and a match still marked as running would
    // add the notice.
    const LobbyEffects next = join(1, "Next");
    const std::vector<Sent> sent = sentOf(next);
    ASSERT_EQ(sent.size(), 3u) << "reply, leader, mode: no song, no notice";
    EXPECT_EQ(sent[1], (Sent{1, byteFrame(0, MessageId::LobbyLeader, 1)}));
    EXPECT_EQ(sent[2], (Sent{1, intFrame(0, MessageId::GameMode, 0)}));
}

TEST_F(LobbyTest, LeaderDepartureHandsTheLeadToTheFirstRemainingMember)
{
    joinThree();
    join(4, "Dee");
    const LobbyEffects effects = lobby.leave(1);
    std::vector<Sent> expected;
    // The comparison is ordered: each remaining member gets PlayerLeft and then LobbyLeader before
    // the next member's pair begins. Sending all the PlayerLeft frames first would fail here.
    for (std::uint8_t id : {2, 3, 4}) {
        expected.push_back({id, byteFrame(0, MessageId::PlayerLeft, 1)});
        expected.push_back({id, byteFrame(0, MessageId::LobbyLeader, 2)});
    }
    EXPECT_EQ(sentOf(effects), expected);
    EXPECT_EQ(linesOf(effects, LogStream::Output),
              (std::vector<std::string>{"Client ID 1 disconnected", "number of clients: 3"}));
    EXPECT_EQ(lobby.leaderId(), 2);
    // The lead is held in two places, the lobby's leader id and the member's own flag, and both
    // have to move together.
    EXPECT_TRUE(lobby.member(2)->isLeader);
    EXPECT_EQ(send(2, emptyFrame(2, MessageId::StartGame)).relayTo, (Ids{2, 3, 4}))
        << "Bob leads now";
}

TEST_F(LobbyTest, LeadSkipsConnectionsThatHaveNotLoggedIn)
{
    join(1, "Ann");
    // This connection sits between the two logins, so a search that took the first remaining
    // connection would hand the lead to 2 instead of 3.
    lobby.connect(2);
    join(3, "Bob");
    const LobbyEffects effects = lobby.leave(1);
    const std::vector<Sent> expected = {
        {3, byteFrame(0, MessageId::PlayerLeft, 1)},
        {3, byteFrame(0, MessageId::LobbyLeader, 3)},
    };
    EXPECT_EQ(sentOf(effects), expected);
    EXPECT_FALSE(lobby.member(2)->isLeader);
}

TEST_F(LobbyTest, ConnectionThatNeverLoggedInLeavesUnannounced)
{
    join(1, "Ann");
    lobby.connect(2);
    const LobbyEffects effects = lobby.leave(2);
    EXPECT_TRUE(effects.replies.empty()) << "nobody was told of it, so nobody hears it left";
    EXPECT_EQ(lobby.leaderId(), 1);
}

TEST_F(LobbyTest, LeaderLeavingAloneWithAWaitingConnectionLeavesNoLeader)
{
    join(1, "Ann");
    lobby.connect(2);
    const LobbyEffects effects = lobby.leave(1);
    EXPECT_TRUE(effects.replies.empty()) << "the waiting connection hears nothing";
    // Leader id 0 stands for no leader. The lead stays vacant while connection 2 waits, and its
    // login takes it as the first login in an empty lobby would.
    EXPECT_EQ(lobby.leaderId(), 0);
    const LobbyEffects login = send(2, versionFrame("Bob"));
    EXPECT_EQ(sentOf(login)[1], (Sent{2, byteFrame(0, MessageId::LobbyLeader, 2)}))
        << "the next login takes the lead";
}

} // namespace
} // namespace fbz::test
