// A match between two game processes, each on its own display, driven from outside, on the
// server one of the games hosts.
#include "tests/e2e/player.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

constexpr int kMenuSeconds = 60;
constexpr int kExitSeconds = 30;
constexpr auto kSettle = std::chrono::milliseconds(500);

bool waitUntil(const std::function<bool()>& done, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

void configure(Player& player, const std::string& name, int port, int netMode)
{
    player.folder.addSong("Green Notes", [] {
        SongPlan plan;
        plan.bassDifficulties = {0, 1, 2, 3};
        return plan;
    }());
    player.folder.writeConfig([&](GameSettings& settings) {
        settings.port = static_cast<std::uint32_t>(port);
        settings.netMode = netMode;
        settings.showPlayer2 = 2;
        std::snprintf(settings.playerName, sizeof(settings.playerName), "%s", name.c_str());
        std::snprintf(settings.serverAddress, sizeof(settings.serverAddress), "127.0.0.1");
    });
}

constexpr int kConnectToServer = 1;
constexpr int kHostGame = 0;

TEST(HostedMatch, TheHostLeavingEndsTheLobbyForTheOther)
{
    const int port = freePort();
    Player host, guest;
    configure(host, "Host", port, kHostGame);
    configure(guest, "Guest", port, kConnectToServer);
    ASSERT_TRUE(host.start()) << host.folder.read("error.log");
    ASSERT_TRUE(guest.start()) << guest.folder.read("error.log");

    host.startMultiplayer();
    ASSERT_TRUE(waitUntil([&] { return contains(host.folder.read("stdout.txt"), "Client ID: 1"); },
                          kMenuSeconds));
    guest.startMultiplayer();
    ASSERT_TRUE(waitUntil([&] { return contains(guest.folder.read("stdout.txt"), "Client ID: 2"); },
                          kMenuSeconds));

    host.click(kLobbyQuitButton);
    EXPECT_TRUE(waitUntil([&] { return contains(guest.folder.read("stdout.txt"), "All done!"); },
                          kMenuSeconds))
        << guest.folder.read("stdout.txt");
    std::this_thread::sleep_for(kSettle);
    guest.picture("docs_lobby_host_left.png");
    EXPECT_EQ(host.close(kExitSeconds), 0);
    EXPECT_EQ(guest.close(kExitSeconds), 0);
}

} // namespace
} // namespace fbz::test
