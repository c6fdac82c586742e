// A private server over loopback: the password lets players in, wrong ones are refused, an
// address that guessed wrong three times waits before its next try while others go on
// logging in, and the password appears in no log line.
#include "tests/server/server_fixture.h"

#include <algorithm>
#include <string>

namespace fbz::test
{
namespace
{

constexpr char kPassword[] = "opensesame";
// Short, so the held login is answered within the test.
constexpr std::chrono::milliseconds kTestWindow{1500};

std::uint8_t resultOf(const Bytes& reply)
{
    return reply.size() == 72 ? reply[71] : 0xFF;
}

int indexOf(const std::vector<std::string>& lines, const std::string& line)
{
    const auto found = std::find(lines.begin(), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
}

TEST_F(ServerTest, PrivateServerLetsInThePasswordAndMakesAGuesserWait)
{
    startServer();
    server->setPassword(kPassword, kTestWindow);
    auto ann = connect(0, loopbackHost(2));
    ASSERT_TRUE(ann->send(versionFrame("Ann", kProtocolVersionBits, kPassword)));
    ASSERT_FALSE(ann->readUntil(MessageId::GameMode).empty()) << "the password lets Ann in";

    const std::uint32_t eve = loopbackHost(7);
    for (int guess = 0; guess < kWrongPasswordsPerWindow; ++guess) {
        auto guesser = connect(0, eve);
        const std::string password = "guess" + std::to_string(guess);
        ASSERT_TRUE(guesser->send(versionFrame("Eve", kProtocolVersionBits, password)));
        EXPECT_EQ(resultOf(guesser->readFrame()),
                  static_cast<std::uint8_t>(LoginResult::WrongPassword))
            << guess;
        EXPECT_TRUE(guesser->waitClosed()) << guess;
    }

    // The fourth try from that address waits, even with the right password; a player from
    // another address is answered meanwhile.
    auto held = connect(0, eve);
    ASSERT_TRUE(held->send(versionFrame("Eve", kProtocolVersionBits, kPassword)));
    ASSERT_TRUE(log.waitForPart(LogStream::Error, "Too many wrong passwords from 127.0.0.7"));
    auto bob = connect(0, loopbackHost(8));
    ASSERT_TRUE(bob->send(versionFrame("Bob", kProtocolVersionBits, kPassword)));
    ASSERT_EQ(resultOf(bob->readFrame()), static_cast<std::uint8_t>(LoginResult::Accepted));
    EXPECT_EQ(resultOf(held->readFrame()), static_cast<std::uint8_t>(LoginResult::Accepted))
        << "answered once the first wrong guess is older than the window";
    ASSERT_TRUE(log.waitFor(LogStream::Output, "Player \"Eve\" connected."));
    const std::vector<std::string> lines = log.lines(LogStream::Output);
    EXPECT_LT(indexOf(lines, "Player \"Bob\" connected."),
              indexOf(lines, "Player \"Eve\" connected."));
    EXPECT_EQ(log.count(LogStream::Output, "Wrong password"), kWrongPasswordsPerWindow);

    // Ann heard nothing of the refused guesses: her next frames are about Bob and Eve.
    const Bytes first = ann->readFrame();
    ASSERT_EQ(idOf(first), MessageId::PlayerInfo);
    EXPECT_EQ(readPlayerInfo(first.data() + 1).name, "Bob");

    for (LogStream stream : {LogStream::Output, LogStream::Error})
        for (const std::string& line : log.lines(stream)) {
            EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
            EXPECT_EQ(line.find("guess"), std::string::npos) << line;
        }
}

} // namespace
} // namespace fbz::test
