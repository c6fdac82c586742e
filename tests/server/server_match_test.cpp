/*
 * Plays test clients against a running server to check what joining, leaving and a running match
 * do to the people connected. The match test starts from a fixture that has already selected a
 * song and started the game; the other tests start the server themselves. In those the connections
 * are made one after another, so every expected id follows from the order of connecting and
 * closing.
 */
#include "tests/server/server_fixture.h"

#include <regex>
#include <string>

namespace fbz::test
{
namespace
{

// The three members after Ann selected "Anthem" and started the game.
class MatchTest : public ThreeMemberTest
{
  protected:
    void SetUp() override
    {
        ThreeMemberTest::SetUp();
        ASSERT_TRUE(ann->send(songSelectedFrame(1, 99, "Anthem", 1, 0, 0)));
        ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::StartGame)));
        // Ann, the sender, is waited for as well. Once StartGame has come back to all three, the
        // server has handled it and a test body can build on that state.
        for (TestClient* client : all())
            ASSERT_FALSE(client->readUntil(MessageId::StartGame).empty());
    }
};

TEST_F(MatchTest, NewcomerDuringAMatchGetsTheNoticeAndEndOfSongEndsIt)
{
    // Every member reports SynchStart, and the read below waits until one reaches Ann, so the
    // match is under way before Late joins.
    for (auto [client, id] : {std::pair{ann.get(), 1}, {bob.get(), 2}, {cy.get(), 3}})
        ASSERT_TRUE(client->send(emptyFrame(static_cast<std::uint8_t>(id), MessageId::SynchStart)));
    ASSERT_FALSE(ann->readUntil(MessageId::SynchStart).empty());

    auto late = join("Late", {ann.get(), bob.get(), cy.get()});
    const Bytes notice = late->readFrame();
    ASSERT_EQ(idOf(notice), MessageId::TextMessage);
    EXPECT_EQ(notice[0], 0);
    // The number of seconds depends on how fast the test runs, so it is matched by a pattern and
    // the rest of the text literally.
    const std::regex expected("The current song was started [0-9]+ seconds ago, you will have to "
                              "wait until it finishes before you can start playing\\.");
    EXPECT_TRUE(std::regex_match(readText(notice.data() + 1), expected))
        << readText(notice.data() + 1);

    // Bob's report alone ends the match: Ann and Cy send none, yet Later gets no notice. The
    // accuracy comes from the last two values, 3 of 4 being 75 percent.
    ASSERT_TRUE(bob->send(scoreFrame(2, MessageId::EndOfSongReport, 1234.5, 3, 4)));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Bob scored: 1234.5"));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Accuracy: 75"));
    EXPECT_EQ(late->readUntil(MessageId::EndOfSongReport),
              scoreFrame(2, MessageId::EndOfSongReport, 1234.5, 3, 4));

    auto later = join("Later", {ann.get(), bob.get(), cy.get(), late.get()});
    EXPECT_TRUE(later->quietFor(300)) << "the match ended: no notice";
}

TEST_F(ServerTest, LeaderDepartureHandsTheLeadToTheFirstRemainingMember)
{
    startServer();
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    auto cy = join("Cy", {ann.get(), bob.get()});
    auto dee = join("Dee", {ann.get(), bob.get(), cy.get()});
    ann->close();
    // Both frames carry sender byte 0, and the departure has to arrive before the new leader's id.
    // Of the remaining ids 2, 3 and 4, the lead goes to 2.
    for (TestClient* client : {bob.get(), cy.get(), dee.get()}) {
        EXPECT_EQ(client->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
        EXPECT_EQ(client->readFrame(), byteFrame(0, MessageId::LobbyLeader, 2));
    }
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Client ID 1 disconnected"));
    // Bob leads now: his StartGame is relayed to all.
    ASSERT_TRUE(bob->send(emptyFrame(2, MessageId::StartGame)));
    EXPECT_EQ(dee->readFrame(), emptyFrame(2, MessageId::StartGame));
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
    // Waiting for each log line makes sure an id is free before anybody connects again. None of
    // the three has logged in, so the id belongs to the connection and not to the login.
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 1 disconnected"));
    two->close();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 2 disconnected"));
    auto again = connect();
    EXPECT_EQ(again->login("Again"), 1);
    auto more = connect();
    EXPECT_EQ(more->login("More"), 2);
    // Ids 1 and 2 are taken again and connection three still holds 3, so the next id is 4.
    auto fourth = connect();
    EXPECT_EQ(fourth->login("Fourth"), 4);
}

} // namespace
} // namespace fbz::test
