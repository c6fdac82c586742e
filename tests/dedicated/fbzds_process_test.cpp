/*
 * Runs the real server program as a child process and checks it from both sides: console lines go
 * in through standard input and replies are read from its output, while test clients join over the
 * network and read the frames sent to them. The fixture starts the server on a free port, waits
 * until it listens, and ends it with "exit" after each test. Where a command should print nothing,
 * a second command follows in the same write, and its reply must be the first line to appear.
 */
#include "net/messages.h"
#include "tests/support/child_process.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fbz::test
{
namespace
{

// fbzds run as a process on a free port, driven through its standard input.
class FbzdsTest : public ::testing::Test
{
  protected:
    // Returns nothing because GoogleTest's ASSERT macros need a void function. It waits for the
    // listening line, so a client may connect as soon as it is back.
    void launch(std::vector<std::string> arguments = {})
    {
        port = freePort();
        // Added to every start so that no test server is put on the internet server list. These
        // arguments come after the test's own, and the last value of a repeated option counts, so
        // a test cannot choose another port this way.
        arguments.push_back("-onlylan");
        arguments.push_back("-port");
        arguments.push_back(std::to_string(port));
        process = std::make_unique<ChildProcess>(builtProgram("dedicated/fbzds"), arguments);
        ASSERT_TRUE(process->running());
        ASSERT_GE(process->waitForOutput("Waiting for connections on port " + std::to_string(port)),
                  0);
    }

    // Sends a command and returns the lines printed up to `lastLine` (included).
    std::vector<std::string> command(const std::string& line, const std::string& lastLine)
    {
        // Taken before the command is written, so an equal line from an earlier command cannot be
        // mistaken for the reply.
        const std::size_t from = process->outputLines().size();
        EXPECT_TRUE(process->writeInput(line + "\n"));
        const int end = process->waitForOutput(lastLine, from);
        EXPECT_GE(end, 0) << "no \"" << lastLine << "\" after " << line;
        const std::vector<std::string> lines = process->outputLines();
        if (end < 0)
            return {};
        // `end` counts from the start of all output, not from `from`, hence both are offsets from
        // lines.begin(); the 1 includes the last line itself.
        return std::vector<std::string>(lines.begin() + static_cast<long>(from),
                                        lines.begin() + end + 1);
    }

    // Connects and goes through the login up to the GameMode message. Only for clients that should
    // be let in: a refused one is tested with a TestClient directly. Players joined one after
    // another get their IDs in that order, starting at 1.
    std::unique_ptr<TestClient> join(const std::string& name, const std::string& password = {})
    {
        auto client = std::make_unique<TestClient>(port);
        EXPECT_TRUE(client->send(versionFrame(name, kProtocolVersionBits, password)));
        EXPECT_FALSE(client->readUntil(MessageId::GameMode).empty());
        // The console's own log line comes after the welcome; wait for it so it does not
        // mix with the next command's reply.
        EXPECT_GE(process->waitForOutput("Player \"" + name + "\" connected."), 0);
        return client;
    }

    // Every server still running must end with code 0, so a bad exit fails the test that caused
    // it. Tests that have already seen their server exit reset the pointer, and this step is then
    // passed over.
    void TearDown() override
    {
        if (process && process->writeInput("exit\n")) {
            EXPECT_EQ(process->waitForExit(), 0);
        }
    }

    std::uint16_t port = 0;
    std::unique_ptr<ChildProcess> process;
};

TEST_F(FbzdsTest, StartsAfterReportingUnknownArguments)
{
    launch({"-verbose"});
    // launch has waited for the last of these lines, so the list is complete here. Comparing all
    // of it also fixes the order: complaints about arguments come before the greeting.
    const std::vector<std::string> lines = process->outputLines();
    const std::vector<std::string> expected = {
        "Command -verbose not recognized",
        "Enter 'exit' to end the server, 'help' for a list of supported commands.",
        "",
        "Starting server...",
        "Establishing the listener...",
        "Waiting for connections on port " + std::to_string(port),
    };
    EXPECT_EQ(lines, expected);
}

TEST_F(FbzdsTest, HelpPrintsTheCommandsWithTabs)
{
    launch();
    const std::vector<std::string> expected = {
        "",
        "Runtime commands:",
        "help\t\t\t\tthis help",
        "maxplayers x\t\t\tset maximum number of players to x",
        "players\t\t\t\tdisplay list of connected players and their IDs",
        "say x\t\t\t\tsend text x to all players",
        "kick x\t\t\t\tkick player with ID x",
        "exit\t\t\t\tend program",
        "",
        "Start parameters:",
        "-onlylan\t\t\tdon't list server on internet server list",
        "-maxplayers x\t\t\tset maximum number of players to x",
        "-port x\t\t\t\tset server port to x",
        "-name x\t\t\t\tset server name to x",
        "-password x\t\t\tlet only players with password x join",
    };
    // Reads up to the last expected line, so everything from the blank first line on is compared,
    // tabs included.
    EXPECT_EQ(command("help", "-password x\t\t\tlet only players with password x join"), expected);
}

TEST_F(FbzdsTest, PlayersListsConnectionsInSlotOrder)
{
    launch();
    EXPECT_EQ(command("players", "No players connected"),
              std::vector<std::string>{"No players connected"});
    // Ann is fully joined before Bob starts, which makes the IDs 1 and 2 certain.
    auto ann = join("Ann");
    auto bob = join("Bob");
    const std::vector<std::string> expected = {"", "ID\tName", "-------------------------------",
                                               "1\tAnn", "2\tBob"};
    EXPECT_EQ(command("players", "2\tBob"), expected);
}

TEST_F(FbzdsTest, MaxplayersReadsTheWholeNumberAndCapsAt63)
{
    launch();
    EXPECT_EQ(command("maxplayers 100", "Maxplayers set to 63"),
              std::vector<std::string>{"Maxplayers set to 63"});
    EXPECT_EQ(command("maxplayers 12", "Maxplayers set to 12"),
              std::vector<std::string>{"Maxplayers set to 12"});
    EXPECT_EQ(command("maxplayers 120", "Maxplayers set to 63"),
              std::vector<std::string>{"Maxplayers set to 63"});
    // maxplayers 0 and below print nothing: the next reply follows at once.
    EXPECT_EQ(command("maxplayers 0\nmaxplayers -3\nmaxplayers 1", "Maxplayers set to 1"),
              std::vector<std::string>{"Maxplayers set to 1"});
    // The limit is now 1, so Ann takes the only place and the next client must be turned away.
    auto ann = join("Ann");
    // Not made with join, which expects a welcome.
    TestClient second(port);
    ASSERT_TRUE(second.send(versionFrame("Bob")));
    const Bytes reply = second.readUntil(MessageId::VersionReply);
    ASSERT_FALSE(reply.empty());
    // The login result is the last byte of the 72-byte reply.
    EXPECT_EQ(reply[71], static_cast<std::uint8_t>(LoginResult::ServerFull));
}

TEST_F(FbzdsTest, SayReachesEveryPlayerAsAServerNotice)
{
    launch();
    auto ann = join("Ann");
    auto bob = join("Bob");
    EXPECT_EQ(command("say Welcome to the show", "Server: Welcome to the show"),
              std::vector<std::string>{"Server: Welcome to the show"});
    // Sender 0 marks the server. readUntil passes over the frames from logging in that may come
    // first.
    EXPECT_EQ(ann->readUntil(MessageId::TextMessage), textFrame(0, "Welcome to the show"));
    EXPECT_EQ(bob->readUntil(MessageId::TextMessage), textFrame(0, "Welcome to the show"));
    // "say " alone sends and prints nothing.
    EXPECT_EQ(command("say \nplayers", "2\tBob").front(), "");
    // Ann has already read the one real notice, so any further frame would come from the empty
    // "say ".
    EXPECT_TRUE(ann->quietFor(300));
}

TEST_F(FbzdsTest, KickClosesThePlayerAndTellsTheOthers)
{
    launch();
    auto ann = join("Ann");
    auto bob = join("Bob");
    // Takes the player information off Ann's connection first, because the last check reads the
    // very next frame and not the next of a certain kind.
    ASSERT_FALSE(ann->readUntil(MessageId::PlayerInfo).empty());
    EXPECT_EQ(command("kick 7", "Client with ID 7 not found"),
              std::vector<std::string>{"Client with ID 7 not found"});
    // Only the closing line is fixed here; others may be printed before it, so the size is checked
    // and not the whole list.
    EXPECT_GE(command("kick 2", "Client ID 2 disconnected").size(), 1u);
    // The notice has to arrive before the connection is closed, or the player would not learn the
    // reason.
    EXPECT_EQ(bob->readUntil(MessageId::TextMessage), textFrame(0, "You were kicked"));
    EXPECT_TRUE(bob->waitClosed());
    // The others get the ID of the player who left, here 2, as the frame's single value.
    EXPECT_EQ(ann->readFrame(), byteFrame(0, MessageId::PlayerLeft, 2));
}

// The id is the whole number: with players 1 to 25 connected, "kick 100" names nobody (not
// client 10), "kick 255" nobody (not 25), and ids outside 1 to 255 are ignored without a word.
TEST_F(FbzdsTest, KickReadsTheWholeId)
{
    // The default limit is 4, too few for the IDs 10 and 25 that a shortened number would hit.
    launch({"-maxplayers", "25"});
    std::vector<std::unique_ptr<TestClient>> players;
    for (int i = 1; i <= 25; ++i)
        players.push_back(join("P" + std::to_string(i)));
    EXPECT_EQ(command("kick 100", "Client with ID 100 not found"),
              std::vector<std::string>{"Client with ID 100 not found"});
    EXPECT_EQ(command("kick 255", "Client with ID 255 not found"),
              std::vector<std::string>{"Client with ID 255 not found"});
    // Out of range: no reply, so the next command's reply comes first.
    EXPECT_EQ(
        command("kick 300\nkick 0\nkick -10\nkick 99999999999\nkick 7", "Client ID 7 disconnected")
            .front(),
        "Client ID 7 disconnected");
    // The index starts at 0 and the IDs at 1, so players[6] is P7 with ID 7.
    EXPECT_TRUE(players[6]->waitClosed());
    const std::vector<std::string> list = command("players", "25\tP25");
    const auto listed = [&](const std::string& line) {
        return std::find(list.begin(), list.end(), line) != list.end();
    };
    // Counts only rows with a player, as the heading "ID\tName" has no P after its tab. One of 25
    // was kicked, which leaves 24.
    EXPECT_EQ(std::count_if(
                  list.begin(), list.end(),
                  [](const std::string& line) { return line.find("\tP") != std::string::npos; }),
              24);
    EXPECT_FALSE(listed("7\tP7"));
    // Still present, so neither "kick 100" nor "kick -10" was taken for 10.
    EXPECT_TRUE(listed("10\tP10"));
    EXPECT_TRUE(listed("25\tP25"));
}

// A private server: the password comes from -password or, for a service, from the
// environment; it is needed to join and shows neither in the process list nor on the console.
TEST_F(FbzdsTest, PasswordFromTheCommandLineOrTheEnvironment)
{
    const std::string password = "s3cret word";
    // Both sources go through the same checks, each with a server of its own. The variable must be
    // set before the start, since a child receives its environment then, and is removed straight
    // after so that later servers do not inherit it.
    for (const bool fromEnvironment : {false, true}) {
        if (fromEnvironment)
            ::setenv("FBZDS_PASSWORD", password.c_str(), 1);
        launch(fromEnvironment ? std::vector<std::string>{}
                               : std::vector<std::string>{"-password", password});
        ::unsetenv("FBZDS_PASSWORD");
        EXPECT_GE(process->waitForOutput("Players need the server's password to join."), 0);

        TestClient guesser(port);
        // The guess is the beginning of the real password, so a comparison that stopped at the
        // shorter length would let it in.
        ASSERT_TRUE(guesser.send(versionFrame("Eve", kProtocolVersionBits, "s3cret")));
        const Bytes refused = guesser.readUntil(MessageId::VersionReply);
        // Stops here on any other size, since the next line reads byte 71.
        ASSERT_EQ(refused.size(), 72u);
        EXPECT_EQ(refused[71], static_cast<std::uint8_t>(LoginResult::WrongPassword));
        auto ann = join("Ann", password);

        // Linux keeps the arguments here, separated by zero bytes. Reading with stream iterators
        // carries on past those, so the whole line is searched.
        std::ifstream commandLine("/proc/" + std::to_string(process->pid()) + "/cmdline");
        const std::string arguments((std::istreambuf_iterator<char>(commandLine)),
                                    std::istreambuf_iterator<char>());
        // Proves that the command line was really read; without it, an empty result would pass the
        // next check.
        EXPECT_NE(arguments.find("-onlylan"), std::string::npos);
        EXPECT_EQ(arguments.find("s3cret"), std::string::npos) << fromEnvironment;
        for (const std::string& line : process->outputLines())
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        // Error output is a stream of its own and has to be searched separately.
        for (const std::string& line : process->errorLines())
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
        // The server is ended inside the loop so that the next round starts without one, and the
        // reset keeps TearDown from writing to a finished process.
        ASSERT_TRUE(process->writeInput("exit\n"));
        EXPECT_EQ(process->waitForExit(), 0);
        process.reset();
    }
}

TEST_F(FbzdsTest, WithoutAPasswordAnyoneJoins)
{
    launch();
    auto ann = join("Ann");
    // The notice about a password would come during the start, and a client has joined since, so
    // its absence here is not a matter of timing.
    const std::vector<std::string> lines = process->outputLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Players need the server's password to join."),
              0);
}

TEST_F(FbzdsTest, UnknownAndEmptyLines)
{
    launch();
    const std::vector<std::string> expected = {
        "Unknown command, type 'help' to get list of supported commands.", "No players connected"};
    // Three lines go in and two replies come out: the empty line between them is ignored without a
    // message.
    EXPECT_EQ(command("dance\n\nplayers", "No players connected"), expected);
}

TEST_F(FbzdsTest, ExitNowStopsTheServerWithCodeZero)
{
    launch();
    auto ann = join("Ann");
    // Anything after "exit" is ignored.
    ASSERT_TRUE(process->writeInput("exit now\n"));
    EXPECT_EQ(process->waitForExit(), 0);
    EXPECT_EQ(process->outputLines().back(), "Stopping server...");
    // Clients must see their connection closed when the server stops, not be left waiting.
    EXPECT_TRUE(ann->waitClosed());
    process.reset();
}

TEST_F(FbzdsTest, EndOfInputKeepsServingUntilAStopSignal)
{
    for (int stopSignal : {SIGTERM, SIGINT}) {
        launch();
        // The end of input must not count as "exit": a service may run with no console at all.
        process->closeInput();
        // Joining after the input was closed shows that the server still serves and is not merely
        // alive.
        auto ann = join("Ann");
        // A result of -1 means that the wait ran out with the process still running.
        EXPECT_EQ(process->waitForExit(300), -1) << "still running without input";
        process->signal(stopSignal);
        // Code 0 shows that the signal was handled and led to an orderly stop; a process killed by
        // it would have no exit code of its own.
        EXPECT_EQ(process->waitForExit(), 0) << stopSignal;
        EXPECT_EQ(process->outputLines().back(), "Stopping server...");
        EXPECT_TRUE(ann->waitClosed());
        process.reset();
    }
}

TEST_F(FbzdsTest, PortInUseKeepsTheConsoleRunning)
{
    launch();
    // The first server holds the port for the whole test, so this one cannot listen. It is started
    // directly because launch would wait for a listening line that does not come.
    ChildProcess second(builtProgram("dedicated/fbzds"),
                        {"-onlylan", "-port", std::to_string(port)});
    ASSERT_GE(second.waitForOutput("establish listener: Address already in use (10048)"), 0);
    const std::vector<std::string> errors = second.errorLines();
    ASSERT_FALSE(errors.empty());
    // The failed call is reported on error output, while the line waited for above is on standard
    // output.
    EXPECT_EQ(errors.front(), "bind() failed: Address already in use (10048)");
    // A failed listener does not end the program, so the console must still answer.
    ASSERT_TRUE(second.writeInput("players\n"));
    EXPECT_GE(second.waitForOutput("No players connected"), 0);
    // TearDown looks after the fixture's process only, so this one is ended here.
    ASSERT_TRUE(second.writeInput("exit\n"));
    EXPECT_EQ(second.waitForExit(), 0);
}

} // namespace
} // namespace fbz::test
