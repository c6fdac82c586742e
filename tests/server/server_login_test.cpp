/*
 * Logs clients in to a running GameServer over loopback and checks the frames they get back, what
 * the other members hear and what the server logs. Byte 0 of a frame is its author and byte 1 its
 * message id, so the field readers are given the data from byte 1 on. Client ids follow the order
 * of connecting, and many expected values rest on that order. Tests of the login itself use
 * connect() and send the version frame by hand, while join() serves for members whose welcome does
 * not matter. The naming rule is also checked directly through uniqueName, without a server.
 */
#include "server/unique_name.h"
#include "tests/server/server_fixture.h"

#include <string>

namespace fbz::test
{
namespace
{

TEST_F(ServerTest, FirstLoginGetsReplyLeadershipAndModeInThatOrder)
{
    startServer();
    auto ann = connect();
    ASSERT_TRUE(ann->send(versionFrame("Ann")));

    // Read frame by frame instead of with readUntil, which would pass over an unexpected frame in
    // between and hide a wrong order.
    const Bytes reply = ann->readFrame();
    ASSERT_EQ(reply.size(), 72u);
    EXPECT_EQ(reply[0], 0) << "the server is the author";
    EXPECT_EQ(idOf(reply), MessageId::VersionReply);
    const VersionReplyFields fields = readVersionReply(reply.data() + 1);
    EXPECT_EQ(fields.version, ProtocolVersion);
    EXPECT_EQ(fields.name, "Ann");
    EXPECT_EQ(fields.clientId, 1);
    EXPECT_EQ(fields.result, 0);

    EXPECT_EQ(ann->readFrame(), (Bytes{0, 14, 1})) << "LobbyLeader naming the newcomer";
    EXPECT_EQ(ann->readFrame(), (Bytes{0, 18, 0, 0, 0, 0})) << "GameMode 0";
    EXPECT_TRUE(ann->quietFor(200));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Player \"Ann\" connected."));
}

TEST_F(ServerTest, SecondBobBecomesBobWithIdInReplyAndEveryPlayerInfo)
{
    startServer();
    // join() reads Bob's own welcome to its end, so the next frame on this connection is the
    // PlayerInfo about the second Bob.
    auto first = join("Bob");
    auto second = connect();
    ASSERT_TRUE(second->send(versionFrame("Bob")));

    const Bytes reply = second->readFrame();
    ASSERT_EQ(idOf(reply), MessageId::VersionReply);
    EXPECT_EQ(readVersionReply(reply.data() + 1).name, "Bob(2)");
    EXPECT_EQ(readVersionReply(reply.data() + 1).clientId, 2);

    const Bytes aboutFirst = second->readFrame();
    ASSERT_EQ(idOf(aboutFirst), MessageId::PlayerInfo);
    const PlayerInfoFields first_ = readPlayerInfo(aboutFirst.data() + 1);
    EXPECT_EQ(first_.name, "Bob");
    EXPECT_EQ(first_.clientId, 1);
    EXPECT_EQ(first_.isLeader, 1);
    EXPECT_EQ(idOf(second->readFrame()), MessageId::GameMode) << "no LobbyLeader: Bob leads";

    const Bytes aboutSecond = first->readFrame();
    ASSERT_EQ(idOf(aboutSecond), MessageId::PlayerInfo);
    const PlayerInfoFields second_ = readPlayerInfo(aboutSecond.data() + 1);
    EXPECT_EQ(second_.name, "Bob(2)");
    EXPECT_EQ(second_.clientId, 2);
    EXPECT_EQ(second_.ready, 0);
    EXPECT_EQ(second_.hasSong, 0);
    EXPECT_EQ(second_.isLeader, 0);
    EXPECT_EQ(second_.instrument, -1);
}

TEST(UniqueName, CollisionsFollowTheListOrderAndTheLengthRule)
{
    const std::string name63(63, 'a');
    // 58 is 63 less the 5 characters of the longest suffix, "(255)". The cut does not depend on
    // the id: with id 12 the result has 58 + 4 = 62 characters, although 59 would have fitted.
    const std::string name58(58, 'a');
    struct Case {
        const char* what;
        std::string name;
        std::uint8_t id;
        std::vector<std::string> others;
        std::string expected;
    };
    // The list is gone through once, with the current name. Against "Bob", "Bob(3)" the name Bob
    // first becomes Bob(3), then meets that name and becomes Bob(3)(3). In the reverse order
    // Bob(3) is passed before the renaming and not looked at again. A name is cut only when the
    // suffix does not fit: 59 characters and "(7)" make 62, so nothing is lost.
    const std::vector<Case> cases = {
        {"no collision", "Bob", 2, {"Ann", "Cy"}, "Bob"},
        {"one collision", "Bob", 2, {"Bob"}, "Bob(2)"},
        {"63 characters with id 12", name63, 12, {name63}, name58 + "(12)"},
        {"63 characters with id 255", name63, 255, {name63}, name58 + "(255)"},
        {"64 characters are cut first", std::string(64, 'a'), 3, {}, name63},
        {"renamed name is compared with later names", "Bob", 3, {"Bob", "Bob(3)"}, "Bob(3)(3)"},
        {"earlier names are not compared again", "Bob", 3, {"Bob(3)", "Bob"}, "Bob(3)"},
        {"a fitting renamed name keeps the whole name",
         std::string(59, 'b'),
         7,
         {std::string(59, 'b')},
         std::string(59, 'b') + "(7)"},
        {"empty names collide with connections not logged in", "", 4, {""}, "(4)"},
    };
    for (const Case& c : cases) {
        // The views refer to the strings in c.others, which outlive the call.
        const std::vector<std::string_view> others(c.others.begin(), c.others.end());
        const std::string result = uniqueName(c.name, c.id, others);
        EXPECT_EQ(result, c.expected) << c.what;
        EXPECT_LE(result.size(), kMaxPlayerNameLength) << c.what;
    }
}

TEST_F(ServerTest, FullWidthNameIsCutTo63InTheReply)
{
    startServer();
    auto client = connect();
    ASSERT_TRUE(client->send(versionFrame(std::string(64, 'n'))));
    const Bytes reply = client->readUntil(MessageId::VersionReply);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(readVersionReply(reply.data() + 1).name, std::string(63, 'n'));
    EXPECT_TRUE(
        log.waitFor(LogStream::Output, "Player \"" + std::string(63, 'n') + "\" connected."));
}

TEST_F(ServerTest, RefusedLoginsGetTheirResultThenTheConnectionCloses)
{
    struct Case {
        const char* what;
        std::uint32_t versionBits;
        const char* password;
        LoginResult result;
        std::vector<std::string> reasonLines;
    };
    // The version is compared as a 32-bit float: 0x3F666666 is 0.9 and 0x3F666667 the next float
    // above it, so the smallest difference is refused. In the last case both checks fail and both
    // log their line, but the reply has room for one result and carries WrongPassword.
    const Case cases[] = {
        {"0.90000004 is another version",
         0x3F666667u,
         "",
         LoginResult::VersionMismatch,
         {"Client version differs from Server"}},
        {"any password differs from the empty one",
         0x3F666666u,
         "secret",
         LoginResult::WrongPassword,
         {"Wrong password"}},
        {"the later check wins",
         0x3F800000u,
         "x",
         LoginResult::WrongPassword,
         {"Client version differs from Server", "Wrong password"}},
    };
    startServer();
    auto member = join("Ann");
    for (const Case& c : cases) {
        auto client = connect();
        ASSERT_TRUE(client->send(versionFrame("Eve", c.versionBits, c.password)));
        const Bytes reply = client->readFrame();
        ASSERT_EQ(reply.size(), 72u) << c.what;
        // Byte 71, the last of the frame, holds the result; byte 70 before it holds the client id.
        EXPECT_EQ(reply[71], static_cast<std::uint8_t>(c.result)) << c.what;
        EXPECT_TRUE(client->waitClosed()) << c.what;
        for (const std::string& line : c.reasonLines)
            EXPECT_TRUE(log.waitFor(LogStream::Output, line)) << c.what;
    }
    // Two of the three cases send a password, so a third line would mean that the version mismatch
    // was logged as a wrong password too.
    EXPECT_EQ(log.count(LogStream::Output, "Wrong password"), 2);
    // The member heard nothing of the refused connections: its next frame is about Bob.
    auto bob = join("Bob");
    // Bob joined without the member in join()'s list, so the frame about him is still unread here.
    const Bytes next = member->readFrame();
    ASSERT_EQ(idOf(next), MessageId::PlayerInfo);
    EXPECT_EQ(readPlayerInfo(next.data() + 1).name, "Bob");
}

TEST_F(ServerTest, ServerFullCountsOnlyLoggedInPlayers)
{
    startServer(2);
    auto member = join("Ann");
    auto silent = connect();
    // Makes sure the silent connection holds id 2 before Bob connects. Bob then gets 3 and the
    // late client 4, the ids expected below.
    waitAccepted(2);
    auto bob = join("Bob", {member.get()});
    auto late = connect();
    ASSERT_TRUE(late->send(versionFrame("Late")));
    const Bytes reply = late->readFrame();
    ASSERT_EQ(idOf(reply), MessageId::VersionReply);
    EXPECT_EQ(reply[71], static_cast<std::uint8_t>(LoginResult::ServerFull));
    EXPECT_EQ(reply[70], 4) << "the reply still names the connection's id";
    EXPECT_TRUE(late->waitClosed());
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Server is full"));

    // Once a player has left there is room again.
    bob->close();
    // The place is free only after the server has noticed that Bob left; without this wait the
    // next login could still find the server full.
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 3 disconnected"));
    auto next = connect();
    ASSERT_TRUE(next->send(versionFrame("Next")));
    const Bytes accepted = next->readUntil(MessageId::VersionReply);
    ASSERT_FALSE(accepted.empty());
    EXPECT_EQ(accepted[71], static_cast<std::uint8_t>(LoginResult::Accepted));
}

// Idle connections from four addresses take every waiting place of a server with the default
// four places: players from other addresses still log in until four play, and the idle
// connections hear nothing of the lobby.
TEST_F(ServerTest, IdleConnectionsNeitherFillTheServerNorHearTheLobby)
{
    startServer(4);
    std::vector<std::unique_ptr<TestClient>> idle;
    for (int host = 2; host <= 5; ++host)
        for (int i = 0; i < kMaxWaitingPerAddress; ++i)
            idle.push_back(connect(0, loopbackHost(host)));
    // Ids count up from 1, so this id in the log shows that the waiting places are taken before
    // the first player connects.
    waitAccepted(kMaxWaitingTotal);

    std::vector<std::unique_ptr<TestClient>> players;
    std::vector<TestClient*> members;
    for (int i = 0; i < 4; ++i) {
        players.push_back(join("P" + std::to_string(i), members, loopbackHost(10 + i)));
        // Each later join() also reads the newcomer's PlayerInfo from the players already in, so
        // those frames do not pile up unread.
        members.push_back(players.back().get());
    }
    auto fifth = connect(0, loopbackHost(20));
    ASSERT_TRUE(fifth->send(versionFrame("Fifth")));
    const Bytes full = fifth->readUntil(MessageId::VersionReply);
    ASSERT_FALSE(full.empty());
    EXPECT_EQ(full[71], static_cast<std::uint8_t>(LoginResult::ServerFull));
    ASSERT_TRUE(players[1]->send(textFrame(0, "hi")));
    ASSERT_FALSE(players[0]->readUntil(MessageId::TextMessage).empty());
    server->sayToAll("Welcome");
    // Reading both messages before the stop proves that the server really sent lobby traffic,
    // without which the silence of the idle connections would show nothing.
    ASSERT_FALSE(players[0]->readUntil(MessageId::TextMessage).empty());

    // Whatever the server sent an idle connection would come before the end of its stream.
    server->stop();
    for (const std::unique_ptr<TestClient>& connection : idle)
        EXPECT_TRUE(connection->readFrame().empty());
}

} // namespace
} // namespace fbz::test
