// A private fbzds played from outside: the game whose Password box holds the server's
// password joins its lobby; the game without it reads "Wrong password" and stays out.
#include "tests/e2e/match_players.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

constexpr int kServerWaitMs = 30000;
// A loaded machine's software renderer may take a few frames' time to show the last lines.
constexpr auto kSettle = std::chrono::seconds(3);
constexpr char kPassword[] = "friday night";

TEST(PrivateServer, TheGameWithThePasswordJoinsAndTheOneWithoutIsTurnedAway)
{
    const int port = freePort();
    ChildProcess fbzds(builtProgram("dedicated/fbzds"),
                       {"-onlylan", "-port", std::to_string(port), "-password", kPassword});
    ASSERT_GE(fbzds.waitForOutput("Waiting for connections on port " + std::to_string(port), 0,
                                  kServerWaitMs),
              0);
    Player ann, bob;
    configureForMatch(ann, "Ann", port, kConnectToServer);
    configureForMatch(bob, "Bob", port, kConnectToServer);
    ASSERT_TRUE(ann.start()) << ann.folder.read("error.log");
    ASSERT_TRUE(bob.start()) << bob.folder.read("error.log");

    ASSERT_TRUE(ann.clickAndSee(kMultiplayerButton, kServerListCaption));
    ASSERT_TRUE(ann.clickAndSee(kAdvancedButton, kMultiplayerCaption));
    ann.click(kPasswordEdit);
    ann.hands->type(kPassword);
    ann.click(kStartButton);
    ASSERT_GE(fbzds.waitForOutput("Player \"Ann\" connected.", 0, kServerWaitMs), 0)
        << ann.folder.read("stdout.txt");

    bob.startMultiplayer();
    ASSERT_GE(fbzds.waitForOutput("Wrong password", 0, kServerWaitMs), 0);
    EXPECT_TRUE(waitUntil([&] { return contains(bob.folder.read("stdout.txt"), "All done!"); },
                          kMenuSeconds))
        << bob.folder.read("stdout.txt");
    EXPECT_TRUE(contains(bob.folder.read("stdout.txt"), "Wrong password"));
    std::this_thread::sleep_for(kSettle);
    ann.picture("private_server_lobby.png");
    bob.picture("private_server_refused.png");
    for (const std::string& line : fbzds.outputLines())
        EXPECT_FALSE(contains(line, kPassword)) << line;
    EXPECT_FALSE(contains(ann.folder.read("config.xml"), "friday"));

    EXPECT_EQ(ann.close(kExitSeconds), 0);
    EXPECT_EQ(bob.close(kExitSeconds), 0);
    fbzds.writeInput("exit\n");
    EXPECT_EQ(fbzds.waitForExit(kServerWaitMs), 0);
}

} // namespace
} // namespace fbz::test
