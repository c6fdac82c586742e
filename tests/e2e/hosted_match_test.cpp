// A match between two game processes, each on its own display, driven from outside, on the
// server one of the games hosts.
#include "tests/e2e/match_players.h"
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

constexpr auto kSettle = std::chrono::milliseconds(500);

TEST(HostedMatch, TheHostLeavingEndsTheLobbyForTheOther)
{
    // Both games get this one port: the host serves on it and the guest connects to it.
    const int port = freePort();
    Player host, guest;
    configureForMatch(host, "Host", port, kHostGame);
    configureForMatch(guest, "Guest", port, kConnectToServer);
    ASSERT_TRUE(host.start()) << host.folder.read("error.log");
    ASSERT_TRUE(guest.start()) << guest.folder.read("error.log");

    host.startMultiplayer();
    // The guest may only join once the host has its ID: the server must be up by then, and this
    // order is what gives the guest ID 2.
    ASSERT_TRUE(waitUntil([&] { return contains(host.folder.read("stdout.txt"), "Client ID: 1"); },
                          kMenuSeconds));
    guest.startMultiplayer();
    ASSERT_TRUE(waitUntil([&] { return contains(guest.folder.read("stdout.txt"), "Client ID: 2"); },
                          kMenuSeconds));

    // The host leaves through the lobby's button and its process is closed only at the end, so the
    // guest's message answers the lobby ending, not a process exit.
    host.click(kLobbyQuitButton);
    EXPECT_TRUE(waitUntil([&] { return contains(guest.folder.read("stdout.txt"), "All done!"); },
                          kMenuSeconds))
        << guest.folder.read("stdout.txt");
    // Leaves the guest time to draw its new state before the picture is taken.
    std::this_thread::sleep_for(kSettle);
    guest.picture("docs_lobby_host_left.png");
    EXPECT_EQ(host.close(kExitSeconds), 0);
    EXPECT_EQ(guest.close(kExitSeconds), 0);
}

} // namespace
} // namespace fbz::test
