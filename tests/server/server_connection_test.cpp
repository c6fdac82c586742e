#include "tests/server/server_fixture.h"
#include "tests/support/held_port.h"

#include <sys/socket.h>

#include <chrono>
#include <random>
#include <string>

namespace fbz::test
{
namespace
{

TEST_F(ServerTest, ProtocolErrorsCloseTheConnectionWithTheirLogLine)
{
    struct Case {
        const char* what;
        bool loggedIn;
        Bytes bytes;
        LogStream stream;
        std::string line;
    };
    const std::string unauthenticated =
        "unauthenticated client tried sending something different than the version packet, "
        "packet id: ";
    Bytes playerInfo(74, 0);
    playerInfo[1] = 11;
    Bytes versionReply(72, 0);
    versionReply[1] = 10;
    const Case cases[] = {
        {"Ready before login", false, {0, 13, 1}, LogStream::Output, unauthenticated + "13"},
        {"StartGame before login", false, {0, 19}, LogStream::Output, unauthenticated + "19"},
        {"id 22 before login", false, {0, 22}, LogStream::Error, "Error while parsing data"},
        {"id 255 after login",
         true,
         {0, 255, 1, 2, 3},
         LogStream::Error,
         "Error while parsing data"},
        {"VersionReply from a client", true, versionReply, LogStream::Error,
         "Error while parsing data"},
        {"PlayerInfo from a client", true, playerInfo, LogStream::Error,
         "Error while parsing data"},
        {"PlayerLeft from a client",
         true,
         {0, 12, 1},
         LogStream::Error,
         "Error while parsing data"},
        {"LobbyLeader from a client",
         true,
         {0, 14, 1},
         LogStream::Error,
         "Error while parsing data"},
    };
    startServer();
    auto member = join("Ann");
    int errorLines = 0;
    int unauthenticatedLines = 0;
    for (const Case& c : cases) {
        auto client = connect();
        if (c.loggedIn) {
            ASSERT_NE(client->login("Bad"), 0) << c.what;
            ASSERT_FALSE(member->readUntil(MessageId::PlayerInfo).empty()) << c.what;
        }
        ASSERT_TRUE(client->send(c.bytes)) << c.what;
        EXPECT_TRUE(client->waitClosed()) << c.what;
        (c.stream == LogStream::Error ? errorLines : unauthenticatedLines) += 1;
        const int times = c.stream == LogStream::Error ? errorLines : 1;
        EXPECT_TRUE(log.waitFor(c.stream, c.line, times)) << c.what;
        // Only a departure the member was told of is announced.
        if (c.loggedIn) {
            EXPECT_EQ(idOf(member->readUntil(MessageId::PlayerLeft)), MessageId::PlayerLeft)
                << c.what;
        }
    }
}

TEST_F(ServerTest, ClientClosingItsEndIsLoggedWithoutAnErrorText)
{
    startServer();
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    bob->close();
    EXPECT_TRUE(log.waitForPart(LogStream::Output, " was closed by the client. Shutting down."));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Client ID 2 disconnected"));
    EXPECT_EQ(ann->readFrame(), byteFrame(0, MessageId::PlayerLeft, 2));
    EXPECT_TRUE(log.lines(LogStream::Error).empty());
}

TEST_F(ServerTest, ResetByThePeerLogsTheReadErrorInWords)
{
    startServer();
    auto ann = join("Ann");
    // A linger time of 0 makes close() reset the connection.
    const linger reset{1, 0};
    ::setsockopt(ann->socket(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ann->close();
    EXPECT_TRUE(log.waitFor(LogStream::Error, "Read error: Connection reset by peer (10054)"));
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Client ID 1 disconnected"));
}

// Talker (id 1), Stuck (2): a member with a tiny receive window that never reads, and
// Reader (3), every welcome read except Stuck's.
class StuckMemberTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        startServer();
        talker = join("Talker");
        stuck = std::make_unique<TestClient>(port, 1024);
        ASSERT_TRUE(stuck->send(versionFrame("Stuck")));
        ASSERT_FALSE(talker->readUntil(MessageId::PlayerInfo).empty());
        reader = join("Reader", {talker.get()});
    }

    // Talker says line number `line`; true when the reader got it, so the server has handled
    // it, and a drop for Stuck is already logged.
    bool say(int line)
    {
        const Bytes frame = textFrame(1, "line " + std::to_string(line));
        return talker->send(frame) && reader->readFrame() == frame;
    }

    // Says lines from 0 until a frame is dropped for Stuck; the number of lines said, which is
    // kMaxLines when none was dropped. Every line before the last is in Stuck's socket or in
    // the server's buffer for it.
    int sayUntilTheFirstDrop()
    {
        int sent = 0;
        while (log.count(LogStream::Error, "Send buffer to small, packet was dropped.") == 0 &&
               sent < kMaxLines) {
            if (!say(sent)) {
                ADD_FAILURE() << "line " << sent << " did not reach the reader";
                return kMaxLines;
            }
            ++sent;
        }
        return sent;
    }

    static constexpr int kMaxLines = 20000;
    std::unique_ptr<TestClient> talker, stuck, reader;
};

TEST_F(StuckMemberTest, FullSendBufferDropsTheFrameForThatClientOnly)
{
    int sent = sayUntilTheFirstDrop();
    ASSERT_LT(sent, kMaxLines) << "no frame was ever dropped";
    // The reader got every line, the stuck member is still connected.
    for (int i = 0; i < 5; ++i, ++sent)
        EXPECT_TRUE(say(sent));
    EXPECT_EQ(log.count(LogStream::Output, "Client ID 2 disconnected"), 0);
    EXPECT_EQ(server->players().size(), 3u);

    // Every further line is dropped for the stuck member too, but logged at most once a
    // second for it.
    const auto floodStart = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i, ++sent)
        ASSERT_TRUE(say(sent));
    const auto floodSeconds = std::chrono::duration_cast<std::chrono::seconds>(
                                  std::chrono::steady_clock::now() - floodStart)
                                  .count();
    EXPECT_LE(log.count(LogStream::Error, "Send buffer to small, packet was dropped."),
              2 + floodSeconds);
}

TEST_F(ServerTest, PortInUseIsLoggedInWords)
{
    startServer();
    RecordingLog secondLog;
    GameServer second("second", port, 4, true, secondLog);
    second.start(true);
    EXPECT_TRUE(
        secondLog.waitFor(LogStream::Error, "bind() failed: Address already in use (10048)"));
    EXPECT_TRUE(
        secondLog.waitFor(LogStream::Output, "establish listener: Address already in use (10048)"));
    second.stop();
    const std::vector<std::string> lines = secondLog.lines(LogStream::Output);
    const std::vector<std::string> expected = {
        "Starting server...", "Establishing the listener...", "",
        "establish listener: Address already in use (10048)", "Stopping server..."};
    EXPECT_EQ(lines, expected);
}

TEST_F(ServerTest, AllIdsInUseTheNextConnectionIsClosedAtOnce)
{
    // Only logged-in players can hold many ids: connections waiting for their login are capped
    // far below 255. The players come from 64 addresses, a few each, as players do (the lines
    // about one address's connections are limited).
    startServer(255);
    constexpr int kAddresses = 64;
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int i = 1; i <= 255; ++i) {
        clients.push_back(connect(0, loopbackHost(10 + i % kAddresses)));
        ASSERT_EQ(clients.back()->login("Player"), i);
    }
    EXPECT_TRUE(log.waitFor(LogStream::Output,
                            "WARNING: More than 63 client connections accepted.  This will not "
                            "work reliably on some Winsock stacks!",
                            255 - 63));
    auto refused = connect();
    EXPECT_TRUE(refused->waitClosed());
    EXPECT_TRUE(log.waitForPart(LogStream::Error, "All 255 client IDs are in use"));
    EXPECT_EQ(log.count(LogStream::Output, "Client ID 0"), 0);
    EXPECT_EQ(log.count(LogStream::Output, "Client ID 256"), 0);

    // A freed id is given out again.
    clients[9]->close();
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID 10 disconnected"));
    auto again = connect();
    EXPECT_EQ(again->login("Ten"), 10);
}

TEST_F(ServerTest, GarbagePeersNeitherCrashTheServerNorStallMembers)
{
    startServer(64);
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        TestClient garbage(port);
        Bytes bytes(1 + random() % 2000);
        for (std::uint8_t& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        garbage.send(bytes);
        garbage.waitClosed(round % 4 == 0 ? kWaitMs : 0);
        ASSERT_TRUE(ann->send(textFrame(1, "still here " + std::to_string(round))));
        ASSERT_EQ(bob->readUntil(MessageId::TextMessage),
                  textFrame(1, "still here " + std::to_string(round)));
    }
}

TEST_F(ServerTest, StopClosesEveryConnectionWithoutAMessage)
{
    startServer();
    auto ann = join("Ann");
    auto silent = connect();
    waitAccepted(2);
    server->stop();
    EXPECT_TRUE(ann->waitClosed());
    EXPECT_TRUE(silent->waitClosed());
    EXPECT_EQ(server->listeningPort(), 0);
    EXPECT_TRUE(log.waitFor(LogStream::Output, "Stopping server..."));
    server.reset();
}

// Whoever starts a server learns whether it listens, so it never sends a player to a port
// another program holds.
TEST(ServerListener, APortAnotherProgramHoldsIsReportedAsFailedWithItsReason)
{
    HeldPort held;
    ASSERT_TRUE(held.listening());
    RecordingLog log;
    GameServer server("second", held.port(), 4, true, log);
    server.start(true);
    EXPECT_EQ(server.waitForListener(std::chrono::seconds(5)), GameServer::ListenerState::Failed);
    EXPECT_EQ(server.listenerError(), 10048);
    EXPECT_EQ(server.listeningPort(), 0);
    server.stop();
    EXPECT_FALSE(held.reached());
}

TEST(ServerListener, ALoopbackServerOnPortZeroListensOnItsOwnPortOfLoopbackOnly)
{
    HeldPort held;
    RecordingLog log;
    GameServer server("own", 0, 1, true, log);
    server.listenOn(kLoopbackAddress);
    server.start(true);
    ASSERT_EQ(server.waitForListener(std::chrono::seconds(5)),
              GameServer::ListenerState::Listening);
    EXPECT_EQ(server.listenerError(), 0);
    const std::uint16_t port = server.listeningPort();
    EXPECT_NE(port, 0);
    EXPECT_NE(port, held.port());
    TestClient client(port);
    EXPECT_TRUE(client.connected());
    // Nothing answers on that port at another address of the machine: only 127.0.0.1
    // listens. The port comes from the range the system hands out for outgoing connections,
    // so a client of another program may hold it on that address (as this test's neighbour
    // does); that must not matter.
    constexpr std::uint32_t kOtherLoopbackAddress = 0x7F000002u;
    const SocketHandle neighbour = createTcpSocket();
    bindSocket(neighbour, {kOtherLoopbackAddress, port});
    const SocketHandle other = createTcpSocket();
    EXPECT_FALSE(connectSocket(other, {kOtherLoopbackAddress, port}));
    closeSocket(other);
    closeSocket(neighbour);
    server.stop();
}

TEST(ServerStart, StartAfterAStopWaitsThreeSecondsAndGivesUp)
{
    RecordingLog log;
    GameServer server("stopped", 0, 4, true, log);
    server.stop();
    server.start(true);
    const std::vector<std::string> expected = {"Stopping server...",
                                               "Server has not shut down yet, waiting 3 seconds",
                                               "Server seems to have crashed, giving up."};
    EXPECT_EQ(log.lines(LogStream::Output), expected);
    EXPECT_EQ(server.listeningPort(), 0);
    EXPECT_EQ(server.waitForListener(std::chrono::milliseconds(0)),
              GameServer::ListenerState::Failed);
}

TEST_F(ServerTest, ConsoleOperationsListSayAndKick)
{
    startServer();
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    auto silent = connect();
    waitAccepted(3);
    const std::vector<PlayerListEntry> players = server->players();
    ASSERT_EQ(players.size(), 3u);
    EXPECT_EQ(players[0].name, "Ann");
    EXPECT_EQ(players[1].clientId, 2);
    EXPECT_EQ(players[2].name, "");

    // Players hear the notice; the connection that has not logged in hears nothing.
    server->sayToAll("Hello all");
    for (TestClient* client : {ann.get(), bob.get()})
        EXPECT_EQ(client->readFrame(), textFrame(0, "Hello all"));

    EXPECT_FALSE(server->kick(7));
    EXPECT_TRUE(server->kick(1));
    EXPECT_EQ(ann->readFrame(), textFrame(0, "You were kicked"));
    EXPECT_TRUE(ann->waitClosed());
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::LobbyLeader, 2));
    // The server goes on serving after the list changed under its wait.
    auto cy = join("Cy", {bob.get()});
    ASSERT_TRUE(bob->send(textFrame(2, "after kick")));
    EXPECT_EQ(cy->readUntil(MessageId::TextMessage), textFrame(2, "after kick"));
    // Kicked before its login, a connection is closed without a word.
    EXPECT_TRUE(server->kick(3));
    EXPECT_TRUE(silent->readFrame().empty());
    EXPECT_TRUE(silent->waitClosed());
}

// The socket number in the server's "Accepted connection from ..., socket N." lines, in order.
std::vector<std::string> acceptedSockets(RecordingLog& log)
{
    const std::string marker = ", socket ";
    std::vector<std::string> sockets;
    for (const std::string& line : log.lines(LogStream::Output))
        if (line.rfind("Accepted connection from ", 0) == 0)
            sockets.push_back(line.substr(line.rfind(marker) + marker.size()));
    return sockets;
}

// A kick closes the slot while the server waits; a newcomer that gets the same socket number
// and the same client id is a slot of its own, whose frames carry its id both ways.
TEST_F(ServerTest, NewcomerOnAKickedPlayersSocketNumberAndIdIsServedAsItself)
{
    startServer();
    auto ann = join("Ann");
    auto bob = join("Bob", {ann.get()});
    ASSERT_TRUE(server->kick(1));
    EXPECT_EQ(ann->readFrame(), textFrame(0, "You were kicked"));
    EXPECT_TRUE(ann->waitClosed());
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::PlayerLeft, 1));
    EXPECT_EQ(bob->readFrame(), byteFrame(0, MessageId::LobbyLeader, 2));
    // Ann's end goes first, so this client takes its number and the server's accept the one
    // Ann had on the server.
    ann.reset();
    auto cy = connect();
    EXPECT_EQ(cy->login("Cy"), 1);
    const std::vector<std::string> sockets = acceptedSockets(log);
    ASSERT_EQ(sockets.size(), 3u);
    ASSERT_EQ(sockets[2], sockets[0]) << "the newcomer's socket number is not Ann's";
    ASSERT_FALSE(bob->readUntil(MessageId::PlayerInfo).empty());

    ASSERT_TRUE(cy->send(textFrame(1, "from Cy")));
    EXPECT_EQ(bob->readUntil(MessageId::TextMessage), textFrame(1, "from Cy"));
    ASSERT_TRUE(bob->send(textFrame(2, "from Bob")));
    EXPECT_EQ(cy->readUntil(MessageId::TextMessage), textFrame(2, "from Bob"));
    EXPECT_EQ(server->players().size(), 2u);
}

// Frames the socket could not take wait in the slot's buffer and leave as soon as the client
// reads again, without any further traffic to carry them.
TEST_F(StuckMemberTest, FramesQueuedForAMemberLeaveOnceItReads)
{
    const int sent = sayUntilTheFirstDrop();
    ASSERT_LT(sent, kMaxLines) << "no frame was ever dropped";
    EXPECT_EQ(stuck->readUntil(MessageId::TextMessage), textFrame(1, "line 0"));
    for (int line = 1; line < sent - 1; ++line)
        ASSERT_EQ(stuck->readFrame(), textFrame(1, "line " + std::to_string(line)));
}

} // namespace
} // namespace fbz::test
