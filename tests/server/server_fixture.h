#pragma once

#include "server/game_server.h"
#include "tests/support/recording_log.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace fbz::test
{

// A started LAN-only server on a free loopback port, with its log recorded.
class ServerTest : public ::testing::Test
{
  protected:
    void startServer(int maxPlayers = 8)
    {
        server = std::make_unique<GameServer>("test", 0, maxPlayers, true, log);
        server->start(true);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (server->listeningPort() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(kPollInterval);
        port = server->listeningPort();
        ASSERT_NE(port, 0) << "server did not listen";
    }

    void TearDown() override
    {
        if (server)
            server->stop();
    }

    // `from` is the source address (see loopbackHost); 0 lets the system choose 127.0.0.1.
    std::unique_ptr<TestClient> connect(int receiveBufferBytes = 0, std::uint32_t from = 0)
    {
        auto client = std::make_unique<TestClient>(port, receiveBufferBytes, from);
        EXPECT_TRUE(client->connected());
        return client;
    }

    // Connects and logs in; reads the newcomer's whole welcome (up to GameMode) and the
    // PlayerInfo about it that each earlier member receives.
    std::unique_ptr<TestClient> join(const std::string& name,
                                     const std::vector<TestClient*>& members = {},
                                     std::uint32_t from = 0)
    {
        auto client = connect(0, from);
        EXPECT_TRUE(client->send(versionFrame(name)));
        EXPECT_FALSE(client->readUntil(MessageId::GameMode).empty()) << name << " not welcomed";
        for (TestClient* member : members)
            EXPECT_FALSE(member->readUntil(MessageId::PlayerInfo).empty());
        return client;
    }

    // Waits until the server has given a connection the client id `id` (by its log).
    void waitAccepted(int id)
    {
        ASSERT_TRUE(log.waitFor(LogStream::Output, "Client ID " + std::to_string(id)));
    }

    RecordingLog log;
    std::unique_ptr<GameServer> server;
    std::uint16_t port = 0;
};

// Three members: Ann (id 1, leader), Bob (2), Cy (3), every welcome read.
class ThreeMemberTest : public ServerTest
{
  protected:
    void SetUp() override
    {
        startServer();
        ann = join("Ann");
        bob = join("Bob", {ann.get()});
        cy = join("Cy", {ann.get(), bob.get()});
    }

    std::vector<TestClient*> all() { return {ann.get(), bob.get(), cy.get()}; }

    std::unique_ptr<TestClient> ann, bob, cy;
};

// 127.0.0.host: the server listens on every address, and each loopback address stands for
// another machine.
constexpr std::uint32_t loopbackHost(int host)
{
    return (kLoopbackAddress & 0xFFFFFF00u) | static_cast<std::uint32_t>(host);
}

inline MessageId idOf(const Bytes& frame)
{
    return static_cast<MessageId>(frame.at(1));
}

} // namespace fbz::test
