#include "firstrun_support.h"

#include "tests/shell/x_server.h"
#include "tests/songs/demo_songs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <sys/stat.h>

namespace fbz
{
namespace
{

using test::linkTarget;
using test::readFile;
using test::ScopedEnvironment;
using test::sourcePath;
using test::TempDir;

constexpr int kShortRunMs = 20000;
// Files the game writes in the folder it starts from; the repository must never get them.
const char* const kPlayerFiles[] = {"config.xml", "song_db.xml", "error.log"};

// The launcher of the source tree, pointed at this build as ./run points it.
class GameFolder : public ::testing::Test
{
  protected:
    std::string gameFolder() const { return home.path() + "/.local/share/fretblaze"; }
    std::string launcher() const { return sourcePath("scripts/fretblaze"); }

    TempDir home;
    const std::string program = test::builtProgram("shell/fretblaze");
    const std::string writer = test::builtProgram("tools/fbzconfig/fbzconfig");
    const std::string data = sourcePath("data");
    const std::string songs = sourcePath("songs");
    ScopedEnvironment environment{
        {"HOME", home.path().c_str()},          {"XDG_DATA_HOME", nullptr},
        {"FRETBLAZE_PROGRAM", program.c_str()}, {"FRETBLAZE_CONFIG_WRITER", writer.c_str()},
        {"FRETBLAZE_DATA", data.c_str()},       {"FRETBLAZE_SONGS", songs.c_str()}};
};

// The modification time of a file in the source tree, or 0 when it is not there.
long modifiedAt(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_mtim.tv_nsec) +
                                                static_cast<long>(info.st_mtime) * 1000000000L
                                          : 0;
}

TEST_F(GameFolder, FirstStartMakesTheFolderAndTheGameKeepsItsFilesThere)
{
    test::PrivateXServer server(1024, 768, "-noreset");
    ASSERT_TRUE(server.running()) << "Xvfb could not be started";
    long before[3];
    for (int i = 0; i < 3; ++i)
        before[i] = modifiedAt(sourcePath(kPlayerFiles[i]));

    const std::string output = home.file("output.txt");
    ASSERT_EQ(test::startGameAndClose(launcher(), server.display(), output), 0)
        << readFile(output) << readFile(gameFolder() + "/error.log");

    EXPECT_EQ(linkTarget(gameFolder() + "/data"), data);
    for (const std::string& name : test::demoSongNames())
        EXPECT_EQ(linkTarget(gameFolder() + "/songs/" + name), songs + "/" + name);
    EXPECT_TRUE(test::sameSettings(test::loadConfig(gameFolder() + "/config.xml"),
                                   test::firstConfig(gameFolder() + "/songs")))
        << "the game's defaults, with the demo songs as the song folder";
    struct stat log;
    EXPECT_EQ(stat((gameFolder() + "/error.log").c_str(), &log), 0)
        << "the game started in its folder";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(modifiedAt(sourcePath(kPlayerFiles[i])), before[i])
            << kPlayerFiles[i] << " was written into the repository";

    // A player's own settings survive the next start.
    GameSettings mine = test::loadConfig(gameFolder() + "/config.xml");
    mine.volume = 0.25f;
    std::strcpy(mine.playerName, "Ana");
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    saveSettings(device, (gameFolder() + "/config.xml").c_str(), mine);
    device->drop();
    ASSERT_EQ(test::startGameAndClose(launcher(), server.display(), output), 0) << readFile(output);
    const GameSettings kept = test::loadConfig(gameFolder() + "/config.xml");
    EXPECT_FLOAT_EQ(kept.volume, 0.25f);
    EXPECT_STREQ(kept.playerName, "Ana");
    EXPECT_STREQ(kept.songsDirectory, (gameFolder() + "/songs").c_str());
}

// With a program that prints its working folder, the launcher shows where it starts the game.
TEST_F(GameFolder, XdgDataHomeChoosesTheFolderWhenItIsAnAbsolutePath)
{
    const std::string absolute = home.file("data-home");
    struct Case {
        const char* value;
        std::string expected;
    };
    const Case cases[] = {{absolute.c_str(), absolute + "/fretblaze"},
                          {"", gameFolder()},
                          {"relative/place", gameFolder()}};
    ScopedEnvironment printsFolder({{"FRETBLAZE_PROGRAM", "/bin/pwd"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedEnvironment dataHome({{"XDG_DATA_HOME", c.value}});
        const std::string output = home.file("pwd.txt");
        ASSERT_EQ(test::runToEnd(launcher(), {}, output, kShortRunMs), 0) << readFile(output);
        EXPECT_EQ(readFile(output), c.expected + "\n");
        EXPECT_FALSE(readFile(c.expected + "/config.xml").empty());
    }
}

// Links are renewed at every start (the game may have moved), but what the player put in
// the folder, and their config.xml, are left alone.
TEST_F(GameFolder, LaterStartsRenewLinksAndKeepThePlayersFiles)
{
    const std::string folder = gameFolder();
    ASSERT_EQ(std::system(("mkdir -p '" + folder + "/songs/my-song' '" + folder +
                           "/songs/ember-road' && ln -s /nowhere '" + folder +
                           "/data' && ln -s /nowhere '" + folder + "/songs/copper-boogie'")
                              .c_str()),
              0);
    test::writeFile(folder + "/config.xml", "mine");
    test::writeFile(folder + "/songs/my-song/notes.mid", "chart");
    ScopedEnvironment printsFolder({{"FRETBLAZE_PROGRAM", "/bin/pwd"}});
    const std::string output = home.file("pwd.txt");
    ASSERT_EQ(test::runToEnd(launcher(), {}, output, kShortRunMs), 0) << readFile(output);
    EXPECT_EQ(readFile(folder + "/config.xml"), "mine");
    EXPECT_EQ(readFile(folder + "/songs/my-song/notes.mid"), "chart");
    EXPECT_EQ(linkTarget(folder + "/songs/ember-road"), "") << "the player's own folder stays";
    EXPECT_EQ(linkTarget(folder + "/songs/copper-boogie"), songs + "/copper-boogie");
    EXPECT_EQ(linkTarget(folder + "/songs/lantern-harbor"), songs + "/lantern-harbor");
    EXPECT_EQ(linkTarget(folder + "/data"), data);
}

// Debian's song packs (one folder per pack) are linked beside the demo songs at every start,
// and a player's own folder of a pack's name stays.
TEST_F(GameFolder, DebiansSongPacksAreLinkedIntoTheSongs)
{
    TempDir packs;
    ASSERT_EQ(std::system(("mkdir -p '" + packs.path() + "/sectoid/Feelings' '" + packs.path() +
                           "/muldjord/chaos_god' '" + gameFolder() + "/songs/muldjord'")
                              .c_str()),
              0);
    ScopedEnvironment debian(
        {{"FRETBLAZE_DEBIAN_SONGS", packs.path().c_str()}, {"FRETBLAZE_PROGRAM", "/bin/pwd"}});
    const std::string output = home.file("pwd.txt");
    ASSERT_EQ(test::runToEnd(launcher(), {}, output, kShortRunMs), 0) << readFile(output);
    EXPECT_EQ(linkTarget(gameFolder() + "/songs/sectoid"), packs.path() + "/sectoid");
    EXPECT_EQ(linkTarget(gameFolder() + "/songs/muldjord"), "") << "the player's own folder";
    EXPECT_EQ(linkTarget(gameFolder() + "/songs/ember-road"), songs + "/ember-road");
}

// The settings keep the song folder in a fixed-size field: a path that does not fit is
// refused rather than cut into a path that names another folder.
TEST_F(GameFolder, ConfigWriterRefusesASongFolderTooLongForTheSettings)
{
    const std::string config = home.file("config.xml");
    const std::string output = home.file("writer.txt");
    const std::string fits(kPathSize - 1, 'a');
    const std::string tooLong(kPathSize, 'a');
    EXPECT_EQ(test::runToEnd(writer, {config, "/" + tooLong.substr(1)}, output, kShortRunMs), 1);
    EXPECT_TRUE(readFile(config).empty());
    EXPECT_EQ(test::runToEnd(writer, {config, "/" + fits.substr(1)}, output, kShortRunMs), 0)
        << readFile(output);
    EXPECT_STREQ(test::loadConfig(config).songsDirectory, ("/" + fits.substr(1)).c_str());
}

} // namespace
} // namespace fbz
