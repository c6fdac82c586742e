#include "tests/server/server_fixture.h"

#include <regex>
#include <string>

namespace fbz::test
{
namespace
{

class MatchTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        startServer();
        ann = join("Ann");
        bob = join("Bob", {ann.get()});
        cy = join("Cy", {ann.get(), bob.get()});
        ASSERT_TRUE(ann->send(songSelectedFrame(1, 99, "Anthem", 1, 0, 0)));
        ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::StartGame)));
        for (TestClient* client : all())
            ASSERT_FALSE(client->readUntil(MessageId::StartGame).empty());
    }

    std::vector<TestClient*> all() { return {ann.get(), bob.get(), cy.get()}; }

    std::unique_ptr<TestClient> ann, bob, cy;
};

TEST_F(MatchTest, MatchStartsWhenTheLastMemberWaits)
{
    ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::SynchStart)));
    ASSERT_TRUE(bob->send(emptyFrame(2, MessageId::SynchStart)));
    for (TestClient* client : all())
        EXPECT_TRUE(client->quietFor(300)) << "two of three wait: nothing yet";
    ASSERT_TRUE(cy->send(emptyFrame(3, MessageId::SynchStart)));
    for (TestClient* client : all())
        EXPECT_EQ(client->readFrame(), emptyFrame(3, MessageId::SynchStart));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "starting to play song Anthem"));
}

TEST_F(MatchTest, RepeatedSynchStartForcesTheStart)
{
    ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::SynchStart)));
    ASSERT_TRUE(ann->quietFor(300));
    ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::SynchStart)));
    for (TestClient* client : all())
        EXPECT_EQ(client->readFrame(), emptyFrame(1, MessageId::SynchStart));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "starting to play songAnthem"));
}

TEST_F(MatchTest, NewcomerDuringAMatchGetsTheNoticeAndEndOfSongEndsIt)
{
    for (auto [client, id] : {std::pair{ann.get(), 1}, {bob.get(), 2}, {cy.get(), 3}})
        ASSERT_TRUE(client->send(emptyFrame(static_cast<std::uint8_t>(id), MessageId::SynchStart)));
    ASSERT_FALSE(ann->readUntil(MessageId::SynchStart).empty());

    auto late = join("Late", {ann.get(), bob.get(), cy.get()});
    const Bytes notice = late->readFrame();
    ASSERT_EQ(idOf(notice), MessageId::TextMessage);
    EXPECT_EQ(notice[0], 0);
    const std::regex expected("The current song was started [0-9]+ seconds ago, you will have to "
                              "wait until it finishes before you can start playing\\.");
    EXPECT_TRUE(std::regex_match(readText(notice.data() + 1), expected))
        << readText(notice.data() + 1);

    ASSERT_TRUE(bob->send(scoreFrame(2, MessageId::EndOfSongReport, 1234.5, 3, 4)));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Bob scored: 1234.5"));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Accuracy: 75"));
    EXPECT_EQ(late->readUntil(MessageId::EndOfSongReport),
              scoreFrame(2, MessageId::EndOfSongReport, 1234.5, 3, 4));

    auto later = join("Later", {ann.get(), bob.get(), cy.get(), late.get()});
    EXPECT_TRUE(later->quietFor(300)) << "the match ended: no notice";
}

TEST_F(MatchTest, EndOfSongWithNothingJudgedLogsOnlyTheScore)
{
    ASSERT_TRUE(cy->send(scoreFrame(3, MessageId::EndOfSongReport, 0.0, 0, 0)));
    ASSERT_FALSE(ann->readUntil(MessageId::EndOfSongReport).empty());
    EXPECT_EQ(log.count(LogStream::Output, "Cy scored: 0"), 1);
    for (const std::string& line : log.lines(LogStream::Output))
        EXPECT_EQ(line.find("Accuracy"), std::string::npos);
}

TEST_F(MatchTest, LastMemberLeavingDuringAMatchResetsTheLobby)
{
    for (auto [client, id] : {std::pair{ann.get(), 1}, {bob.get(), 2}, {cy.get(), 3}})
        ASSERT_TRUE(client->send(emptyFrame(static_cast<std::uint8_t>(id), MessageId::SynchStart)));
    ASSERT_FALSE(cy->readUntil(MessageId::SynchStart).empty());
    ann.reset();
    bob.reset();
    cy.reset();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "number of clients: 0"));

    auto next = connect();
    ASSERT_TRUE(next->send(versionFrame("Next")));
    EXPECT_EQ(idOf(next->readFrame()), MessageId::VersionReply);
    EXPECT_EQ(next->readFrame(), byteFrame(0, MessageId::LobbyLeader, 1))
        << "new leader, id 1 again";
    EXPECT_EQ(next->readFrame(), intFrame(0, MessageId::GameMode, 0));
    EXPECT_TRUE(next->quietFor(300)) << "no song, no notice";
}

TEST_F(ServerTest, LeaderDepartureHandsTheLeadToTheFirstRemainingMember)
{
    startServer();
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    auto cy = join("Cy", {ann.get(), bob.get()});
    auto dee = join("Dee", {ann.get(), bob.get(), cy.get()});
    ann->close();
    for (TestClient* client : {bob.get(), cy.get(), dee.get()}) {
        EXPECT_EQ(client->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
        EXPECT_EQ(client->readFrame(), byteFrame(0, MessageId::LobbyLeader, 2));
    }
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Client ID 1 disconnected"));
    // Bob leads now: his StartGame is relayed to all.
    ASSERT_TRUE(bob->send(emptyFrame(2, MessageId::StartGame)));
    EXPECT_EQ(dee->readFrame(), emptyFrame(2, MessageId::StartGame));
}

TEST_F(ServerTest, LeadSkipsConnectionsThatHaveNotLoggedIn)
{
    startServer();
    auto ann = join("Ann");
    auto silent = connect();
    waitAccepted(2);
    auto bob = join("Bob", {ann.get()});
    EXPECT_FALSE(silent->readUntil(MessageId::PlayerInfo).empty());
    ann->close();
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::LobbyLeader, 3));
    EXPECT_EQ(silent->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
    EXPECT_EQ(silent->readFrame(), byteFrame(0, MessageId::LobbyLeader, 3));
}

TEST_F(ServerTest, ConnectionThatNeverLoggedInStillCausesPlayerLeft)
{
    startServer();
    auto ann = join("Ann");
    auto silent = connect();
    waitAccepted(2);
    silent->close();
    EXPECT_EQ(ann->readFrame(), byteFrame(0, MessageId::PlayerLeft, 2));
    EXPECT_TRUE(ann->quietFor(200)) << "Ann still leads: no LobbyLeader";
}

TEST_F(ServerTest, FreedIdsAreReusedLowestFirst)
{
    startServer();
    auto one = connect();
    waitAccepted(1);
    auto two = connect();
    waitAccepted(2);
    auto three = connect();
    waitAccepted(3);
    one->close();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 1 disconnected"));
    two->close();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 2 disconnected"));
    auto again = connect();
    EXPECT_EQ(again->login("Again"), 1);
    auto more = connect();
    EXPECT_EQ(more->login("More"), 2);
    auto fourth = connect();
    EXPECT_EQ(fourth->login("Fourth"), 4);
}

} // namespace
} // namespace fbz::test
