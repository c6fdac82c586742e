// The game's client connection against the real game server over loopback.
#include "net/game_client.h"
#include "server/game_server.h"
#include "tests/support/recording_log.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using fbz::test::QuietLog;
using fbz::test::waitUntil;

namespace
{

// Takes received frames until one satisfies `match`; the frames before it are kept in
// `seen`.
struct Inbox {
    explicit Inbox(fbz::GameClient& client) : client(client) {}

    fbz::GameClient& client;
    std::vector<fbz::Frame> seen;

    // The matching frame is stored in `seen` as well, and the result points into that vector. A
    // later wait on the same inbox may grow it and move its frames, so read the frame before
    // waiting again. Null means the wait ran out.
    const fbz::Frame* waitFor(const std::function<bool(const fbz::Frame&)>& match)
    {
        const fbz::Frame* found = nullptr;
        waitUntil([&] {
            // Stops at the match, so frames behind it stay queued in the client for the next wait;
            // frames passed over are not searched again.
            while (auto frame = client.takeReceived()) {
                seen.push_back(std::move(*frame));
                if (match(seen.back())) {
                    found = &seen.back();
                    return true;
                }
            }
            return false;
        });
        return found;
    }
    const fbz::Frame* waitForKind(fbz::MessageId id)
    {
        // Byte 0 of a frame is the sender's id and byte 1 the message kind, which is why the read
        // functions are given `data() + 1`.
        return waitFor([id](const fbz::Frame& f) { return f[1] == static_cast<std::uint8_t>(id); });
    }
    const fbz::Frame* waitForText(const std::string& text)
    {
        return waitFor([&](const fbz::Frame& f) {
            return f[1] == static_cast<std::uint8_t>(fbz::MessageId::TextMessage) &&
                   fbz::readText(f.data() + 1) == text;
        });
    }
};

class ClientAgainstServer : public ::testing::Test
{
  protected:
    void startServer(int maxPlayers)
    {
        // Port 0 lets the system pick a free one; `listeningPort()` stays 0 until that has
        // happened, so clients are made after this wait.
        server = std::make_unique<fbz::GameServer>("test", 0, maxPlayers, true, log);
        server->start(true);
        ASSERT_TRUE(waitUntil([&] { return server->listeningPort() != 0; }));
    }
    void TearDown() override
    {
        // Null when the test has already released the server itself.
        if (server)
            server->stop();
    }

    // Declared before the server, which is given it, so it is destroyed after the server.
    QuietLog log;
    std::unique_ptr<fbz::GameServer> server;
};

TEST_F(ClientAgainstServer, LogsInAndChatsWithItsAssignedId)
{
    startServer(4);
    fbz::GameClient ann("127.0.0.1", "Ann", server->listeningPort(), log);
    ann.start();
    Inbox annInbox{ann};
    const fbz::Frame* reply = annInbox.waitForKind(fbz::MessageId::VersionReply);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(fbz::readVersionReply(reply->data() + 1).result, 0);
    EXPECT_EQ(ann.clientId(), 1);

    // Asks for the name the first client already holds, so the server has to change it.
    fbz::GameClient bob("127.0.0.1", "Ann", server->listeningPort(), log);
    bob.start();
    Inbox bobInbox{bob};
    const fbz::Frame* bobReply = bobInbox.waitForKind(fbz::MessageId::VersionReply);
    ASSERT_NE(bobReply, nullptr);
    EXPECT_EQ(bob.clientId(), 2);
    EXPECT_NE(bob.playerName(), "Ann");
    EXPECT_EQ(bob.playerName(), fbz::readVersionReply(bobReply->data() + 1).name)
        << "the name the server made unique";

    fbz::Message chat;
    fbz::makeText(chat, "hello from two");
    bob.send(chat);
    const fbz::Frame* heard = annInbox.waitForText("hello from two");
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ((*heard)[0], 2);

    // Stopping shows on both sides: the stopped client's own queue gets a "Disconnected" text, and
    // the other client receives PlayerLeft.
    bob.stop();
    ASSERT_NE(bobInbox.waitForText("Disconnected"), nullptr);
    ASSERT_NE(annInbox.waitForKind(fbz::MessageId::PlayerLeft), nullptr);
    ann.stop();
}

TEST_F(ClientAgainstServer, FullServerRefusesWithItsReasonThenDisconnected)
{
    startServer(1);
    fbz::GameClient first("127.0.0.1", "Ann", server->listeningPort(), log);
    first.start();
    Inbox firstInbox{first};
    ASSERT_NE(firstInbox.waitForKind(fbz::MessageId::VersionReply), nullptr);

    fbz::GameClient second("127.0.0.1", "Bob", server->listeningPort(), log);
    second.start();
    Inbox secondInbox{second};
    ASSERT_NE(secondInbox.waitForText("Disconnected"), nullptr);
    // The matched "Disconnected" frame is in `seen` too, so the three are the reason, the version
    // reply and the disconnect.
    ASSERT_GE(secondInbox.seen.size(), 3u);
    EXPECT_EQ(fbz::readText(secondInbox.seen[0].data() + 1), "Server full");
    EXPECT_EQ(secondInbox.seen[1][1], static_cast<std::uint8_t>(fbz::MessageId::VersionReply));
    first.stop();
}

TEST_F(ClientAgainstServer, ServerStopGivesDisconnected)
{
    startServer(4);
    fbz::GameClient client("127.0.0.1", "Ann", server->listeningPort(), log);
    client.start();
    Inbox inbox{client};
    ASSERT_NE(inbox.waitForKind(fbz::MessageId::VersionReply), nullptr);
    server->stop();
    // Leaves the pointer null, so TearDown does not stop the server again. Nothing here calls the
    // client's `stop()`; it has to end by itself.
    server.reset();
    EXPECT_NE(inbox.waitForText("Disconnected"), nullptr);
    EXPECT_TRUE(waitUntil([&] { return !client.running(); }));
}

} // namespace
