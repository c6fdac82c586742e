/*
 * Checks which frames the server passes on, to whom, and in what form. Clients send raw frames and
 * the tests compare what the other members receive byte for byte. Since the frames of one
 * connection are handled in order, a later frame often serves as a marker that earlier ones were
 * handled or dropped. The last tests stress the byte stream itself, with frames cut into pieces,
 * several frames in one send, and 63 players reporting at once.
 */
#include "tests/server/server_fixture.h"

#include <string>

namespace fbz::test
{
namespace
{

using RelayTest = ThreeMemberTest;

TEST_F(RelayTest, SenderByteIsRewrittenToTheConnectionsId)
{
    // Bob's connection has id 2 but the frame claims 77. The others must see 2, so a client cannot
    // speak under another member's id.
    ASSERT_TRUE(bob->send(intFrame(77, MessageId::Instrument, 1)));
    EXPECT_EQ(ann->readFrame(), intFrame(2, MessageId::Instrument, 1));
    EXPECT_EQ(cy->readFrame(), intFrame(2, MessageId::Instrument, 1));
    EXPECT_TRUE(bob->quietFor(200)) << "not back to the sender";
}

TEST_F(RelayTest, FramesToAllOthersIncludingReservedKinds)
{
    // Cy's own id, 3, is already the sender byte, so the relayed frame must equal the one sent.
    // The raw entries are a sender byte, a kind and a payload of four, five or no bytes. The
    // server has to know each length, or the frames after them would be read from the wrong
    // offset.
    const std::vector<Bytes> frames = {
        textFrame(3, "hello"),
        byteFrame(3, MessageId::FileCheck, 1),
        intFrame(3, MessageId::Instrument, 0),
        byteFrame(3, MessageId::Reserved4, 9),
        {3, 6, 1, 2, 3, 4},
        {3, 7, 1, 2, 3, 4, 5},
        {3, 8},
        scoreFrame(3, MessageId::EndOfSongReport, 10.0, 1, 2),
    };
    for (const Bytes& frame : frames) {
        ASSERT_TRUE(cy->send(frame));
        EXPECT_EQ(ann->readFrame(), frame) << "id " << int(frame[1]);
        EXPECT_EQ(bob->readFrame(), frame) << "id " << int(frame[1]);
    }
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Cy: hello"));
}

TEST_F(RelayTest, LeaderOnlyKindsFromOthersAreConsumedWithoutEffect)
{
    const std::vector<Bytes> refused = {
        songSelectedFrame(2, 5, "Song", 1, 0, 0),
        intFrame(2, MessageId::GameMode, 1),
        emptyFrame(2, MessageId::StartGame),
    };
    for (const Bytes& frame : refused)
        ASSERT_TRUE(bob->send(frame));
    // This text is the marker: had a refused frame been relayed, it would have reached Ann and Cy
    // first. Its clean arrival also shows that the refused frames were consumed to their full
    // length and did not shift the stream.
    ASSERT_TRUE(bob->send(textFrame(2, "after")));
    EXPECT_EQ(ann->readFrame(), textFrame(2, "after")) << "nothing before the text";
    EXPECT_EQ(cy->readFrame(), textFrame(2, "after"));
    EXPECT_TRUE(bob->quietFor(200)) << "StartGame from a non-leader is not echoed";
}

TEST_F(RelayTest, LeaderSelectsSongModeAndStartsForEverybody)
{
    const Bytes song = songSelectedFrame(1, 0xC0FFEE, "My Song", 2, 5, 1);
    ASSERT_TRUE(ann->send(song));
    EXPECT_EQ(bob->readFrame(), song);
    EXPECT_EQ(cy->readFrame(), song);
    EXPECT_TRUE(log.waitFor(LogStream::Output, "song set to My Song"));
    // The leader who selected the song may go ready at once.
    ASSERT_TRUE(ann->send(byteFrame(1, MessageId::Ready, 1)));
    EXPECT_EQ(bob->readFrame(), byteFrame(1, MessageId::Ready, 1));
    ASSERT_TRUE(ann->send(intFrame(1, MessageId::GameMode, 1)));
    EXPECT_EQ(bob->readFrame(), intFrame(1, MessageId::GameMode, 1));
    ASSERT_TRUE(ann->send(emptyFrame(1, MessageId::StartGame)));
    // Unlike other relayed frames, StartGame also goes back to its sender, so Ann waits for it
    // too. Cy still has the Ready and GameMode frames unread, which is why this skips ahead with
    // readUntil and does not expect the very next frame.
    for (TestClient* client : {ann.get(), bob.get(), cy.get()})
        EXPECT_EQ(client->readUntil(MessageId::StartGame), emptyFrame(1, MessageId::StartGame));
}

TEST_F(RelayTest, NewcomerGetsTheSelectionWithInstrumentZeroAndTheMembersState)
{
    ASSERT_TRUE(ann->send(songSelectedFrame(1, 1234, "Tune", 3, 42, 1)));
    ASSERT_TRUE(ann->send(intFrame(1, MessageId::GameMode, 1)));
    ASSERT_TRUE(bob->send(byteFrame(2, MessageId::FileCheck, 1)));
    ASSERT_TRUE(bob->send(byteFrame(2, MessageId::Ready, 1)));
    // Once Cy has Bob's Ready, the server has stored Bob's state, so Dee's login below cannot
    // overtake it.
    ASSERT_FALSE(cy->readUntil(MessageId::Ready).empty());

    auto dee = connect();
    ASSERT_TRUE(dee->send(versionFrame("Dee")));
    EXPECT_EQ(idOf(dee->readFrame()), MessageId::VersionReply);
    // The replayed selection differs from Ann's frame in two places: the sender byte is 0 for the
    // server, and the final value is 0 where Ann sent 1.
    EXPECT_EQ(dee->readFrame(), songSelectedFrame(0, 1234, "Tune", 3, 42, 0));
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (int i = 0; i < 3; ++i) {
        const Bytes info = dee->readFrame();
        ASSERT_EQ(idOf(info), MessageId::PlayerInfo);
        const PlayerInfoFields fields = readPlayerInfo(info.data() + 1);
        EXPECT_EQ(fields.name, names[i]);
        EXPECT_EQ(fields.clientId, i + 1);
        EXPECT_EQ(fields.isLeader, i == 0 ? 1 : 0);
        // Ann has the song because she selected it and Bob because of his FileCheck. Cy sent
        // neither, so the flag is 0 for i == 2.
        EXPECT_EQ(fields.hasSong, i < 2 ? 1 : 0);
        EXPECT_EQ(fields.ready, i == 1 ? 1 : 0);
        EXPECT_EQ(fields.instrument, 1) << "the selection set every instrument";
    }
    // The game mode follows the members' entries, so it can be read only after all three of them.
    EXPECT_EQ(dee->readFrame(), intFrame(0, MessageId::GameMode, 1));
    EXPECT_TRUE(dee->quietFor(200)) << "no match runs: no notice";
}

TEST_F(RelayTest, FullWidthChatIsRelayedAndLoggedWithAllItsCharacters)
{
    const std::string text(500, 't');
    ASSERT_TRUE(bob->send(textFrame(2, text)));
    EXPECT_EQ(ann->readFrame(), textFrame(2, text));
    // The log line must hold all 500 characters as well, so neither the relay nor the logging may
    // cut the text short.
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Bob: " + text));
}

TEST_F(RelayTest, SplitFramesAndSeveralFramesPerSend)
{
    const Bytes text = textFrame(3, "split");
    // The first 300 bytes are an incomplete frame. The server must keep them and relay nothing
    // until the rest arrives, which the quiet period checks.
    ASSERT_TRUE(cy->send(Bytes(text.begin(), text.begin() + 300)));
    EXPECT_TRUE(ann->quietFor(300));
    ASSERT_TRUE(cy->send(Bytes(text.begin() + 300, text.end())));
    EXPECT_EQ(ann->readFrame(), text);
    EXPECT_EQ(bob->readFrame(), text);

    // Five whole frames and the first byte of a sixth go out in one send. The server has to take
    // the frames apart and keep the leftover byte for the next receive.
    Bytes many;
    for (std::uint8_t value = 0; value < 5; ++value) {
        const Bytes frame = intFrame(3, MessageId::Instrument, value);
        many.insert(many.end(), frame.begin(), frame.end());
    }
    many.push_back(3); // the start of one more frame
    ASSERT_TRUE(cy->send(many));
    for (std::uint8_t value = 0; value < 5; ++value)
        EXPECT_EQ(bob->readFrame(), intFrame(3, MessageId::Instrument, value));
    // These two bytes complete the frame begun by the lone 3 above, giving 3, FileCheck, 1.
    ASSERT_TRUE(cy->send({static_cast<std::uint8_t>(MessageId::FileCheck), 1}));
    EXPECT_EQ(bob->readFrame(), byteFrame(3, MessageId::FileCheck, 1));
}

// 63 players who all watch the song each report their score at the same moment: every other
// player receives all 62 reports, although they do not fit into one send buffer together.
TEST_F(ServerTest, ABurstOfReportsFromEveryPlayerReachesEveryoneWhole)
{
    constexpr int kPlayers = 63;
    startServer(kPlayers);
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        // Everyone already connected is passed to join for each new player, so the list grows from
        // 0 to 62 members.
        std::vector<TestClient*> members;
        for (const auto& player : players)
            members.push_back(player.get());
        players.push_back(join("P" + std::to_string(i + 1), members));
    }
    for (int i = 0; i < kPlayers; ++i)
        ASSERT_TRUE(players[i]->send(byteFrame(i + 1, MessageId::WatchPlay, 1)));
    // The server has handled every WatchPlay once a chat line from the last player arrives.
    ASSERT_TRUE(players.back()->send(textFrame(kPlayers, "go")));
    // The last player is left out because a chat line does not return to its sender. Reading up to
    // the text also discards the frames queued before it, so the score reports come next.
    for (int i = 0; i < kPlayers - 1; ++i)
        ASSERT_FALSE(players[i]->readUntil(MessageId::TextMessage).empty());

    // Score and counts are all derived from the sender's id, so a receiver can rebuild the
    // expected frame from its first byte. Id 5, for example, must come with 5.0, 5 and 5.
    for (int i = 0; i < kPlayers; ++i)
        ASSERT_TRUE(
            players[i]->send(scoreFrame(i + 1, MessageId::ScoreReport, i + 1.0, i + 1, i + 1)));
    for (int i = 0; i < kPlayers; ++i) {
        // Indexed by client id, which runs from 1 to 63, so it needs 64 entries and entry 0 stays
        // unused.
        std::vector<bool> from(kPlayers + 1, false);
        for (int got = 0; got < kPlayers - 1; ++got) {
            const Bytes frame = players[i]->readFrame();
            ASSERT_FALSE(frame.empty()) << "player " << i + 1 << " got " << got << " reports";
            ASSERT_EQ(idOf(frame), MessageId::ScoreReport);
            EXPECT_EQ(frame, scoreFrame(frame[0], MessageId::ScoreReport, frame[0] + 0.0, frame[0],
                                        frame[0]));
            from[frame[0]] = true;
        }
        EXPECT_FALSE(from[i + 1]) << "not back to the sender";
    }
    // A full send buffer must lead to waiting and not to a dropped packet, so this message may not
    // appear at all.
    EXPECT_EQ(log.count(LogStream::Error, "Send buffer to small, packet was dropped."), 0);
}

TEST_F(ServerTest, LoginSplitAcrossSendsIsHandledOnce)
{
    startServer();
    auto client = connect();
    const Bytes version = versionFrame("Slow");
    // The login arrives as 1 byte, then bytes 1 to 69, then the rest. The quiet periods show that
    // no reply is sent for a partial login.
    ASSERT_TRUE(client->send(Bytes(version.begin(), version.begin() + 1)));
    ASSERT_TRUE(client->quietFor(200));
    ASSERT_TRUE(client->send(Bytes(version.begin() + 1, version.begin() + 70)));
    ASSERT_TRUE(client->quietFor(200));
    ASSERT_TRUE(client->send(Bytes(version.begin() + 70, version.end())));
    EXPECT_EQ(idOf(client->readFrame()), MessageId::VersionReply);
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Player \"Slow\" connected."));
    // Slow is alone on the server, so the lead and the game mode follow directly, with no member
    // entries between. The quiet period and the log count then rule out a second handling.
    EXPECT_EQ(idOf(client->readFrame()), MessageId::LobbyLeader);
    EXPECT_EQ(idOf(client->readFrame()), MessageId::GameMode);
    EXPECT_TRUE(client->quietFor(200));
    EXPECT_EQ(log.count(LogStream::Output, "Player \"Slow\" connected."), 1);
}

} // namespace
} // namespace fbz::test
