/*
 * Runs the game client over real loopback TCP against a server played by the test thread, which
 * decides what bytes arrive and when. A typical test starts the client, lets the server accept it,
 * reads the Version frame and answers, then polls the client's queue of received frames. Messages
 * to the player, such as the reason for a refusal or a lost connection, come through the same
 * queue as text frames from sender 0, while progress lines go to a recording log. The client works
 * in the background, so the tests wait for a condition with a time-out before they judge the
 * outcome. Covered are login and refusal, frames split or broken on the stream, failures to
 * connect, and stopping without leftovers.
 */
#include "net/game_client.h"

#include "net/messages.h"
#include "net/wire_codec.h"
#include "tests/support/free_port.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using fbz::test::freePort;
using fbz::test::RecordingLog;
using fbz::test::waitUntil;

// A frame the client could hand out would have arrived within this time on loopback.
constexpr auto kQuietTime = 100ms;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// The server's version is written over the one makeVersionReply put into the message, so that a
// test can pose as an older or newer server. The frame carries sender 0, the server itself.
Bytes versionReply(std::uint8_t id, fbz::LoginResult result, const char* name,
                   float serverVersion = fbz::ProtocolVersion)
{
    fbz::Message message;
    fbz::makeVersionReply(message, id, result, name);
    fbz::putF32(message.bytes.data() + fbz::wire::kReplyVersion, serverVersion);
    return frameOf(0, message);
}

Bytes textFrame(std::uint8_t sender, const std::string& text)
{
    fbz::Message message;
    fbz::makeText(message, text);
    return frameOf(sender, message);
}

// Joins frames into one buffer, so that a single send can carry several of them back to back.
Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The text of a received TextMessage frame, or "" for another kind.
std::string noticeText(const fbz::Frame& frame)
{
    // A frame is the sender's byte, then the message, whose first byte is its id. The size check
    // keeps the read of frame[1] in bounds, and readText gets the message without the sender.
    if (frame.size() < 2 || frame[1] != static_cast<std::uint8_t>(fbz::MessageId::TextMessage))
        return "";
    return fbz::readText(frame.data() + 1);
}

// A game server played by the test: it listens on a free loopback port, takes one
// connection and sends exactly the bytes the test gives, when the test gives them.
class ScriptedServer
{
  public:
    ScriptedServer()
    {
        // The port is left at 0, so the system picks a free one, and getsockname then tells which.
        // Failures are reported with EXPECT because the ASSERT macros return from the function,
        // which a constructor does not allow.
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // From here on the system completes connections by itself, so the client can connect
        // before the test thread gets to accept().
        EXPECT_EQ(::listen(listener_, 16), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~ScriptedServer()
    {
        closeConnection();
        ::close(listener_);
    }

    int port() const { return port_; }

    bool accept()
    {
        // The time limit turns a client that never connects into a failed test instead of a hang.
        // The new descriptor replaces connection_ without closing the old one, so a test that
        // accepts again calls closeConnection() first.
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, 30000) <= 0)
            return false;
        connection_ = ::accept(listener_, nullptr, nullptr);
        return connection_ >= 0;
    }
    // Reads exactly n bytes (generous time-out); fewer when the client closed.
    Bytes read(std::size_t n)
    {
        // TCP may deliver the bytes in pieces of any size, so this loops until n are there. Each
        // recv asks for no more than is still missing, which leaves the bytes of the next frame
        // for the next read.
        Bytes bytes;
        while (bytes.size() < n) {
            pollfd wait{connection_, POLLIN, 0};
            if (::poll(&wait, 1, 30000) <= 0)
                break;
            std::uint8_t piece[1024];
            ssize_t got = ::recv(connection_, piece, std::min(sizeof piece, n - bytes.size()), 0);
            if (got <= 0)
                break;
            bytes.insert(bytes.end(), piece, piece + got);
        }
        return bytes;
    }
    void send(const Bytes& bytes)
    {
        // MSG_NOSIGNAL makes a send to a closed connection return an error; otherwise SIGPIPE
        // could end the whole test program. A failed ASSERT leaves only this function, and the
        // calling test runs on.
        ASSERT_EQ(::send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Reads the client's Version frame and answers it.
    Bytes login(const Bytes& answer)
    {
        EXPECT_TRUE(accept());
        // One byte for the sender comes on top of the message, whose size includes its id. The
        // result is shorter if the client closed early, so check the size before indexing into it.
        Bytes version = read(1 + fbz::messageSize(fbz::MessageId::Version));
        send(answer);
        return version;
    }
    void closeConnection()
    {
        // Setting -1 makes a second call harmless: the destructor calls this again after a test
        // has closed the connection, and by then the number may belong to another descriptor.
        if (connection_ >= 0)
            ::close(connection_);
        connection_ = -1;
    }

  private:
    int listener_ = -1;
    int connection_ = -1;
    int port_ = 0;
};

// Collects received frames until `count` have arrived.
std::vector<fbz::Frame> takeFrames(fbz::GameClient& client, std::size_t count)
{
    // The inner loop empties the queue on each poll, so more than count frames can come back, and
    // on a time-out fewer. Callers therefore assert the size before they index.
    std::vector<fbz::Frame> frames;
    waitUntil([&] {
        while (auto frame = client.takeReceived())
            frames.push_back(std::move(*frame));
        return frames.size() >= count;
    });
    return frames;
}

std::size_t openDescriptors()
{
    // The count includes the "." and ".." entries and the descriptor opendir itself uses. These
    // are the same in each call, so only the difference between two calls has a meaning.
    std::size_t count = 0;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (::readdir(dir) != nullptr)
            ++count;
        ::closedir(dir);
    }
    return count;
}

// ---- login ----------------------------------------------------------------------------

TEST(ClientLogin, SendsVersionFirstAndTakesItsIdFromTheReply)
{
    // Server and log are declared before the client and so outlive it; the client may still write
    // to the log while it is being destroyed.
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    fbz::Message info;
    fbz::makePlayerInfo(info, "Bob", 2, false, false, true, -1);
    // The reply and the next frame arrive in one read.
    Bytes version =
        server.login(versionReply(7, fbz::LoginResult::Accepted, "Ann(1)") + frameOf(0, info));

    // 134 is the sender's byte plus a Version message of 133 bytes.
    ASSERT_EQ(version.size(), 134u);
    EXPECT_EQ(version[0], 0) << "sent before an id was assigned";
    EXPECT_EQ(version[1], static_cast<std::uint8_t>(fbz::MessageId::Version));
    fbz::VersionFields fields = fbz::readVersion(version.data() + 1);
    // The version starts behind the sender and the id, and is compared as raw bits, so no float
    // rounding can hide a difference.
    EXPECT_EQ(fbz::getU32(version.data() + 2), fbz::kProtocolVersionBits);
    EXPECT_EQ(fields.name, "Ann");
    EXPECT_EQ(fields.password, "");

    // The reply is handed on as a frame too, besides setting the id and name. Waiting for both
    // frames first makes sure that the reply has been processed before clientId() is read.
    auto frames = takeFrames(client, 2);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0][1], static_cast<std::uint8_t>(fbz::MessageId::VersionReply));
    EXPECT_EQ(frames[1], frameOf(0, info));
    EXPECT_EQ(client.clientId(), 7);
    EXPECT_EQ(client.playerName(), "Ann(1)");
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(log.contains("out: Client ID: 7"));

    fbz::Message ready;
    fbz::makeByteMessage(ready, fbz::MessageId::Ready, 1);
    client.send(ready);
    // Sender 7 as just assigned, 13 for the id of Ready, and the value 1.
    EXPECT_EQ(server.read(3), (Bytes{7, 13, 1})) << "later frames carry the new id";
    client.stop();
}

// The label becomes part of the test's name, so it must be unique and made of letters and digits
// only.
struct RefusalCase {
    const char* label;
    fbz::LoginResult result;
    float serverVersion;
    const char* notice; // "" when none
};

class ClientRefusal : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(ClientRefusal, ShowsTheReasonThenDisconnected)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    server.login(versionReply(3, GetParam().result, "Ann", GetParam().serverVersion));
    server.closeConnection();

    // The order matters: first the reason, if there is one, then the reply itself, which is no
    // text message and so reads as "", and last "Disconnected".
    std::vector<std::string> expected;
    if (*GetParam().notice)
        expected.push_back(GetParam().notice);
    expected.push_back("");
    expected.push_back("Disconnected");
    auto frames = takeFrames(client, expected.size());
    ASSERT_EQ(frames.size(), expected.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(noticeText(frames[i]), expected[i]) << i;
        if (!expected[i].empty()) {
            EXPECT_EQ(frames[i][0], 0) << "notices come from sender 0";
        }
    }
    if (*GetParam().notice) {
        EXPECT_TRUE(log.contains(std::string("out: ") + GetParam().notice));
    }
    // The last frame can be taken while the reader is still finishing, so its exit code is read
    // only once it has stopped. A refusal ends with 0, a failed connection with 3.
    EXPECT_TRUE(waitUntil([&] { return !client.running(); }));
    EXPECT_EQ(client.readerExitCode(), 0);
}

// A mismatch is explained by comparing versions: 1.0 from the server means the client is older,
// 0.5 that it is newer, and 0.9 equals its own, so no reason is shown. A result code the client
// doesn't know is refused just as silently.
INSTANTIATE_TEST_SUITE_P(
    Results, ClientRefusal,
    ::testing::Values(
        RefusalCase{"OlderClient", fbz::LoginResult::VersionMismatch, 1.0f,
                    "Client version older than server version"},
        RefusalCase{"NewerClient", fbz::LoginResult::VersionMismatch, 0.5f,
                    "Client version newer than server version"},
        RefusalCase{"MismatchWithEqualVersions", fbz::LoginResult::VersionMismatch, 0.9f, ""},
        RefusalCase{"WrongPassword", fbz::LoginResult::WrongPassword, 0.9f, "Wrong password"},
        RefusalCase{"Full", fbz::LoginResult::ServerFull, 0.9f, "Server full"},
        RefusalCase{"UnknownResult", static_cast<fbz::LoginResult>(9), 0.9f, ""}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return info.param.label; });

// ---- frames on the stream -------------------------------------------------------------

TEST(ClientReceive, FrameSplitOverTwoReadsIsDeliveredOnceAndIntact)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
    // Takes the login reply out of the queue, so that the counts below see only the frames this
    // test sends.
    ASSERT_EQ(takeFrames(client, 1).size(), 1u);

    // Distinct first and last letters reveal a lost or shifted byte that 500 equal ones would
    // hide.
    std::string text(500, 'x');
    text[0] = 'A';
    text[499] = 'Z';
    Bytes frame = textFrame(4, text);
    server.send(Bytes(frame.begin(), frame.begin() + 300));
    // That nothing arrives can be shown only by waiting for a while; the same pause at the end
    // checks that the frame is not delivered twice.
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_FALSE(client.takeReceived()) << "nothing before the rest arrives";
    server.send(Bytes(frame.begin() + 300, frame.end()));

    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0], frame);
    EXPECT_EQ(noticeText(frames[0]), text) << "a full field has no terminator";
    std::this_thread::sleep_for(kQuietTime);
    EXPECT_FALSE(client.takeReceived());
    client.stop();
}

TEST(ClientReceive, UnknownIdDiscardsTheBufferedBytes)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
    ASSERT_EQ(takeFrames(client, 1).size(), 1u);

    // A known frame, then id 21 with bytes that would look like a frame behind it.
    server.send(textFrame(2, "before") + Bytes{0, 21, 0} + textFrame(2, "lost"));
    // The next frame must wait until the client has thrown its buffer away. Sent earlier, it could
    // arrive in the same read as the bad id and be discarded with the rest.
    ASSERT_TRUE(waitUntil([&] { return log.contains("out: ERROR: wrong packet ID"); }));
    server.send(textFrame(2, "after"));

    auto frames = takeFrames(client, 2);
    // Had the client resumed within the discarded bytes, "lost" would stand in second place.
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(noticeText(frames[0]), "before");
    EXPECT_EQ(noticeText(frames[1]), "after");
    client.stop();
}

// ---- failures and the end of a connection ---------------------------------------------

TEST(ClientConnect, NoServerGivesFailedToConnect)
{
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", freePort(), log);
    client.start();
    // Once the reader has stopped, no frame can follow, so the check for a missing "Disconnected"
    // below needs no quiet time.
    ASSERT_TRUE(waitUntil([&] { return !client.running(); }));
    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 0);
    EXPECT_EQ(noticeText(frames[0]), "failed to connect");
    EXPECT_FALSE(client.takeReceived()) << "no Disconnected without a connection";
    EXPECT_EQ(client.readerExitCode(), 3);
    // The number is the Winsock code for a refused connection, not the errno value that the socket
    // calls give here.
    EXPECT_TRUE(log.contains("err: connect to server: Connection refused (10061)"));
    EXPECT_FALSE(client.connected());
}

// An address box left empty, or a name no resolver knows: the player hears of it at once.
class ClientLookup : public ::testing::TestWithParam<const char*>
{
};

TEST_P(ClientLookup, AnAddressThatDoesNotResolveGivesFailedToConnect)
{
    RecordingLog log;
    fbz::GameClient client(GetParam(), "Ann", freePort(), log);
    client.start();
    ASSERT_TRUE(waitUntil([&] { return !client.running(); }));
    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 0);
    EXPECT_EQ(noticeText(frames[0]), "failed to connect");
    EXPECT_FALSE(client.takeReceived());
    EXPECT_EQ(client.readerExitCode(), 3);
    // 11001 is the Winsock code for an unknown host. The lookup fails before any connect is tried,
    // so the port plays no part and the "Connecting" line must be missing.
    EXPECT_TRUE(log.contains("err: lookup address: Host not found (11001)"));
    EXPECT_FALSE(log.contains("out: Connecting to remote host..."));
}

// ".invalid" is reserved: no name under it ever resolves.
INSTANTIATE_TEST_SUITE_P(EmptyOrUnknown, ClientLookup, ::testing::Values("", "nosuch.invalid"));

TEST(ClientConnect, HostLongerThanFifteenCharactersIsRefusedBeforeConnecting)
{
    RecordingLog log;
    fbz::GameClient client("127.0.0.1.example", "Ann", 50505, log);
    client.start();
    // Checked without waiting, because start() itself refuses the 17 characters and no lookup
    // begins.
    EXPECT_FALSE(client.running());
    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0][0], 0);
    EXPECT_EQ(noticeText(frames[0]), "Server address longer than 15 characters");
    EXPECT_FALSE(log.contains("out: Looking up address..."));
}

TEST(ClientConnect, FifteenCharacterAddressIsUsedUnchanged)
{
    RecordingLog log;
    // 127.0.0.1 written out to 15 characters; the connect is refused, so the whole text
    // reached the lookup.
    fbz::GameClient client("127.000.000.001", "Ann", freePort(), log);
    // Exactly 15 characters is the longest address that is accepted, so this guards the limit from
    // the other side.
    client.start();
    ASSERT_TRUE(waitUntil([&] { return !client.running(); }));
    EXPECT_TRUE(log.contains("out: Looking up address..."));
    EXPECT_FALSE(log.contains("out: Server address longer than 15 characters"));
}

TEST(ClientStop, PrintsItsLinesAndQueuesDisconnected)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
    ASSERT_EQ(takeFrames(client, 1).size(), 1u);

    client.stop();
    // connected() must be false as soon as stop() returns, while running() may stay true until the
    // reader has ended.
    EXPECT_FALSE(client.connected());
    ASSERT_TRUE(waitUntil([&] { return !client.running(); }));
    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(noticeText(frames[0]), "Disconnected");
    auto lines = log.lines();
    // Gives end() for a line that is missing. Since end() lies behind all lines, a missing "All
    // done!" would pass the order checks, which is why it is tested once more on its own.
    auto at = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line); };
    ASSERT_NE(at("out: Stopping client..."), lines.end());
    EXPECT_LT(at("out: Stopping client..."), at("out: Shutting connection down..."));
    EXPECT_LT(at("out: Shutting connection down..."), at("out: All done!"));
    EXPECT_NE(at("out: All done!"), lines.end());
}

TEST(ClientStop, ServerClosingGivesDisconnected)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    client.start();
    server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
    ASSERT_EQ(takeFrames(client, 1).size(), 1u);
    // The player gets the same "Disconnected" whether the server or the client ends the
    // connection.
    server.closeConnection();
    auto frames = takeFrames(client, 1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(noticeText(frames[0]), "Disconnected");
    EXPECT_TRUE(waitUntil([&] { return !client.running(); }));
    EXPECT_TRUE(log.contains("out: Connection is down."));
}

TEST(ClientStop, ManyCyclesLeaveNoThreadOrSocketBehind)
{
    ScriptedServer server;
    RecordingLog log;
    // Counted with the server already listening, so its listener is in both figures and only what
    // the clients leave behind can make a difference.
    const std::size_t before = openDescriptors();
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        auto client = std::make_unique<fbz::GameClient>("127.0.0.1", "Ann", server.port(), log);
        client->start();
        server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
        ASSERT_EQ(takeFrames(*client, 1).size(), 1u);
        fbz::Message chat;
        fbz::makeText(chat, "hello");
        client->send(chat);
        // Stops right after queuing a message, so the shutdown also has to cope with outgoing data
        // that may not have been sent yet.
        client->stop();
        // The server's side must be closed in each cycle too: the next accept would overwrite its
        // descriptor, which would then show up as a leak.
        server.closeConnection();
        ASSERT_TRUE(waitUntil([&] { return !client->running(); }));
        client.reset();
    }
    // Destroying a client that is still connected stops and joins it too.
    {
        fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
        client.start();
        server.login(versionReply(1, fbz::LoginResult::Accepted, "Ann"));
        ASSERT_EQ(takeFrames(client, 1).size(), 1u);
    }
    server.closeConnection();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(ClientStop, StartWhileTheLastStopIsPendingGivesUp)
{
    ScriptedServer server;
    RecordingLog log;
    fbz::GameClient client("127.0.0.1", "Ann", server.port(), log);
    // A stop before any start leaves the flag set with no reader to clear it.
    client.stop();
    // start() does the waiting itself, so this test takes about three seconds, and both lines can
    // be checked as soon as it returns.
    client.start();
    EXPECT_TRUE(log.contains("out: Client has not shut down yet, waiting 3 seconds"));
    EXPECT_TRUE(log.contains("out: Client seems to have crashed, giving up."));
    EXPECT_FALSE(client.running());
}

} // namespace
