// Matches between two game processes on fbzds, each game on its own display, driven from
// outside: competitive (with a third player made of the protocol alone) and cooperative
// (guitar and bass), and a song whose server is killed while it plays.
#include "tests/e2e/match_players.h"
#include "tests/support/child_process.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

namespace fbz::test
{
namespace
{

constexpr int kSongSeconds = 120;
constexpr int kServerWaitMs = 30000;
constexpr auto kSettle = std::chrono::milliseconds(500);
// The picture of a match is taken once the first notes have reached the frets.
constexpr auto kIntoTheSong = std::chrono::seconds(5);
// The server is killed once the song is well under way.
constexpr auto kBeforeTheServerEnds = std::chrono::seconds(2);
// The results screen takes no strum or Return in its first second.
constexpr auto kResultsGrace = std::chrono::milliseconds(1500);
constexpr int kCleoHits = 3;
constexpr int kCleoJudged = 9;

// fbzds on a free port, LAN only.
struct DedicatedServer {
    DedicatedServer()
        : port(freePort()),
          process(builtProgram("dedicated/fbzds"), {"-onlylan", "-port", std::to_string(port)})
    {
        listening = process.waitForOutput("Waiting for connections on port " + std::to_string(port),
                                          0, kServerWaitMs) >= 0;
    }
    ~DedicatedServer()
    {
        process.writeInput("exit\n");
        process.closeInput();
        if (process.waitForExit(kServerWaitMs) < 0)
            process.signal(SIGKILL);
    }
    bool saw(const std::string& line) { return process.waitForOutput(line, 0, kServerWaitMs) >= 0; }
    // Ends the server at once, as a crash does. Its console is closed first: a write to the
    // console of a dead server would end the test with SIGPIPE.
    void kill()
    {
        process.closeInput();
        process.signal(SIGKILL);
    }

    int port;
    ChildProcess process;
    bool listening = false;
};

// Both play the song to its end; their best scores land in song_db.xml under the slots.
void playBoth(Player& leader, Player& member, const std::string& leaderSlot,
              const std::string& memberSlot, const std::string& picture)
{
    leader.startStrumming();
    member.startStrumming();
    if (!picture.empty()) {
        std::this_thread::sleep_for(kIntoTheSong);
        leader.picture(picture);
    }
    const bool scored = waitUntil(
        [&] {
            return leader.folder.highscore(leaderSlot) > 0 &&
                   member.folder.highscore(memberSlot) > 0;
        },
        kSongSeconds);
    leader.stopStrumming();
    member.stopStrumming();
    EXPECT_TRUE(scored) << leader.folder.read("stdout.txt") << member.folder.read("stdout.txt");
}

// A third player made of the protocol alone: it has the song, goes ready, starts with the
// others and reports a growing score and fret presses until the test ends.
class ScriptedPlayer
{
  public:
    explicit ScriptedPlayer(int port) : client_(static_cast<std::uint16_t>(port))
    {
        loggedIn = client_.login("Cleo") != 0;
    }
    ~ScriptedPlayer() { stop(); }
    // Ends the song: the reports stop and the end-of-song report goes out.
    void finish()
    {
        stop();
        client_.send(scoreFrame(0, MessageId::EndOfSongReport, score_, kCleoHits, kCleoJudged));
    }
    // After the leader chose the song.
    void haveSongAndGoReady()
    {
        client_.send(byteFrame(0, MessageId::FileCheck, 1));
        client_.send(byteFrame(0, MessageId::Ready, 1));
    }
    // Plays along in the background once the match starts.
    void playAlong()
    {
        thread_ = std::thread([this] {
            if (client_.readUntil(MessageId::StartGame, kSongSeconds * 1000).empty())
                return;
            client_.send(emptyFrame(0, MessageId::SynchStart));
            if (client_.readUntil(MessageId::SynchStart, kSongSeconds * 1000).empty())
                return;
            client_.send(byteFrame(0, MessageId::WatchPlay, 1));
            std::uint8_t step = 0;
            while (running_) {
                score_ += 50;
                client_.send(scoreFrame(0, MessageId::ScoreReport, score_, step, step));
                client_.send(byteFrame(0, MessageId::FretEvent, step % 10));
                ++step;
                client_.readFrame(100);
            }
        });
    }
    bool loggedIn = false;

  private:
    void stop()
    {
        running_ = false;
        if (thread_.joinable())
            thread_.join();
    }

    TestClient client_;
    double score_ = 0; // written by the playing thread until it is joined
    std::atomic<bool> running_{true};
    std::thread thread_;
};

class NetworkMatch : public ::testing::TestWithParam<bool>
{
};

TEST_P(NetworkMatch, TwoPlayersOnTheDedicatedServerPlayTheLeadersSong)
{
    const bool cooperative = GetParam();
    DedicatedServer server;
    ASSERT_TRUE(server.listening);
    Player ann, bob;
    // The cooperative pair sees each other side by side, each highway in half the screen.
    const int layout = cooperative ? kSplitscreen : kPictureInPicture;
    configureForMatch(ann, "Ann", server.port, kConnectToServer, layout);
    configureForMatch(bob, "Bob", server.port, kConnectToServer, layout);
    ASSERT_TRUE(ann.start()) << ann.folder.read("error.log");
    ASSERT_TRUE(bob.start()) << bob.folder.read("error.log");

    ann.startMultiplayer();
    ASSERT_TRUE(server.saw("Player \"Ann\" connected."));
    bob.startMultiplayer();
    ASSERT_TRUE(server.saw("Player \"Bob\" connected."));
    // The competitive match has a third player, so each screen shows two other highways.
    std::unique_ptr<ScriptedPlayer> cleo;
    if (!cooperative) {
        cleo = std::make_unique<ScriptedPlayer>(server.port);
        ASSERT_TRUE(cleo->loggedIn);
        ASSERT_TRUE(server.saw("Player \"Cleo\" connected."));
    }

    if (cooperative)
        ann.chooseNextItem(kLobbyModeBox);
    ann.click(kLobbySelectSongButton);
    ann.chooseSong();
    ASSERT_TRUE(server.saw("song set to Green Notes"));
    bob.click(kLobbySelectSongButton);
    bob.chooseSong();
    if (cooperative)
        bob.chooseNextItem(kLobbyInstrumentBox);
    if (cleo) {
        cleo->haveSongAndGoReady();
        cleo->playAlong();
    }
    std::this_thread::sleep_for(kSettle);
    ann.click(kLobbyReadyButton);
    bob.click(kLobbyReadyButton);
    std::this_thread::sleep_for(kSettle);
    ann.click(kLobbyStartButton);

    playBoth(ann, bob, "guit_very_easy", cooperative ? "bass_very_easy" : "guit_very_easy",
             cooperative ? "network_match_splitscreen.png" : "network_match.png");
    if (cleo)
        cleo->finish();

    // Both games show every player's result, ranked the same: the rankings look alike pixel
    // for pixel once the last report is in.
    const std::size_t rows = cooperative ? 2 : 3;
    ASSERT_TRUE(ann.waitForResults(kMenuSeconds, rows, cooperative));
    ASSERT_TRUE(bob.waitForResults(kMenuSeconds, rows, cooperative));
    const bool sameRanking = waitUntil(
        [&] {
            const std::vector<unsigned long> seen = ann.rankingPixels(rows, cooperative);
            return !seen.empty() && seen == bob.rankingPixels(rows, cooperative);
        },
        kMenuSeconds);
    std::this_thread::sleep_for(kResultsGrace);
    ann.picture(cooperative ? "network_results_cooperative.png" : "network_results.png");
    bob.picture(cooperative ? "network_results_cooperative_bob.png" : "network_results_bob.png");
    EXPECT_TRUE(sameRanking);
    ann.hands->tap("Return");
    bob.hands->tap("Return");
    EXPECT_TRUE(ann.waitForLobby(kMenuSeconds));
    EXPECT_TRUE(bob.waitForLobby(kMenuSeconds));
    std::this_thread::sleep_for(kSettle);
    if (!cooperative)
        ann.picture("network_lobby_after_match.png");
    EXPECT_EQ(ann.close(kExitSeconds), 0)
        << ann.folder.read("stdout.txt") << ann.folder.read("stderr.txt");
    EXPECT_EQ(bob.close(kExitSeconds), 0)
        << bob.folder.read("stdout.txt") << bob.folder.read("stderr.txt");
}

INSTANTIATE_TEST_SUITE_P(Modes, NetworkMatch, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "Cooperative" : "Competitive";
                         });

TEST(VanishingServer, ASongWhoseServerEndsPlaysToItsEndAndKeepsItsHighscore)
{
    auto server = std::make_unique<DedicatedServer>();
    ASSERT_TRUE(server->listening);
    Player ann;
    configureForMatch(ann, "Ann", server->port, kConnectToServer);
    ASSERT_TRUE(ann.start()) << ann.folder.read("error.log");
    ann.startMultiplayer();
    ASSERT_TRUE(server->saw("Player \"Ann\" connected."));
    ann.click(kLobbySelectSongButton);
    ann.chooseSong();
    ASSERT_TRUE(server->saw("song set to Green Notes"));
    ann.click(kLobbyReadyButton);
    std::this_thread::sleep_for(kSettle);
    ann.click(kLobbyStartButton);
    ann.startStrumming();
    ASSERT_TRUE(server->saw("starting to play song Green Notes"));
    std::this_thread::sleep_for(kBeforeTheServerEnds);
    server->kill();
    server.reset();
    const bool scored =
        waitUntil([&] { return ann.folder.highscore("guit_very_easy") > 0; }, kSongSeconds);
    ann.stopStrumming();
    EXPECT_TRUE(scored) << ann.folder.read("stdout.txt");
    // The results of a match with nobody else to report: one row.
    EXPECT_TRUE(ann.waitForResults(kMenuSeconds, 1));
    std::this_thread::sleep_for(kResultsGrace);
    ann.hands->tap("Return");
    EXPECT_TRUE(ann.waitForLobby(kMenuSeconds));
    EXPECT_TRUE(contains(ann.folder.read("stdout.txt"), "All done!"));
    std::this_thread::sleep_for(kSettle);
    ann.picture("network_lobby_server_gone.png");
    EXPECT_EQ(ann.close(kExitSeconds), 0);
}

} // namespace
} // namespace fbz::test
