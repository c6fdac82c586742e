/*
 * Installs the build once into a temporary prefix and checks the result from the outside: files
 * and modes, the text of the desktop entry and the systemd units, and then the installed server
 * and launcher actually running. The suite's static members carry the prefix, exit code and output
 * from the single installation to the tests, which read the tree and leave it as it is. Expected
 * paths are built from the prefix, so a unit that names another location fails.
 */
#include "firstrun_support.h"

#include "tests/shell/x_server.h"
#include "tests/songs/demo_songs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <memory>

namespace fbz
{
namespace
{

using test::readFile;
using test::ScopedEnvironment;

constexpr int kInstallMs = 5 * 60 * 1000;

// One installation into a temporary prefix, shared by the tests of the suite.
class Installed : public ::testing::Test
{
  protected:
    // googletest calls this once, before the suite's first test. The exit code is only stored
    // here; SetUp judges it, so that a failed installation is reported by the tests themselves.
    static void SetUpTestSuite()
    {
        prefix_ = std::make_unique<test::TempDir>();
        const std::string output = prefix_->file("install.txt");
        installCode_ = test::runToEnd(
            FBZ_CMAKE_COMMAND,
            {"--install", test::builtProgram(""), "--prefix", prefix_->path() + "/usr"}, output,
            kInstallMs);
        installOutput_ = readFile(output);
    }
    static void TearDownTestSuite() { prefix_.reset(); }

    // A fatal failure in SetUp keeps the test body from running, so a broken installation shows
    // its own output instead of a string of missing files.
    void SetUp() override { ASSERT_EQ(installCode_, 0) << installOutput_; }

    static std::string installed(const std::string& relative)
    {
        return prefix_->path() + "/usr/" + relative;
    }

    // Static because googletest makes a new fixture object for each test, while the installation
    // has to outlast them all.
    static std::unique_ptr<test::TempDir> prefix_;
    static int installCode_;
    static std::string installOutput_;
};

std::unique_ptr<test::TempDir> Installed::prefix_;
// Not 0 until an installation has really ended well, so SetUp cannot pass by default.
int Installed::installCode_ = -1;
std::string Installed::installOutput_;

bool isExecutable(const std::string& path)
{
    struct stat info;
    // Directories usually carry the execute bit too, hence the check for a regular file. stat
    // follows links, so a link to a program counts.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && (info.st_mode & S_IXUSR);
}

TEST_F(Installed, EveryFileIsWhereTheLauncherAndTheSystemLookForIt)
{
    for (const char* program : {"games/fretblaze", "bin/fbzds", "bin/fbzchart", "sbin/fbzmaster",
                                "libexec/fretblaze/fretblaze", "libexec/fretblaze/fbzconfig"})
        EXPECT_TRUE(isExecutable(installed(program))) << program;
    for (const char* file :
         {"share/fretblaze/data/theme.xml", "share/fretblaze/data/note.dae",
          "share/applications/fretblaze.desktop", "share/icons/hicolor/256x256/apps/fretblaze.png",
          "share/metainfo/org.fretblaze.fretblaze.metainfo.xml", "share/man/man6/fretblaze.6.gz",
          "share/man/man6/fbzds.6.gz", "share/man/man1/fbzchart.1.gz",
          "share/man/man8/fbzmaster.8.gz"})
        EXPECT_FALSE(readFile(installed(file)).empty()) << file;
    // Compared by content with the source songs, so a cut or changed copy fails even though the
    // file is there.
    for (const std::string& song : test::demoSongNames())
        for (const char* file : {"notes.mid", "song.ogg", "guitar.ogg", "rhythm.ogg"})
            EXPECT_EQ(readFile(installed("share/fretblaze/songs/" + song + "/" + file)),
                      readFile(test::demoSongFolder(song) + "/" + file))
                << song << "/" << file;
    // The newlines on both sides make these whole-line matches: "Exec=fretblaze --x" or a
    // commented-out line would not do. The bare program name leaves the lookup to PATH, so the
    // entry holds no prefix.
    const std::string desktop = readFile(installed("share/applications/fretblaze.desktop"));
    EXPECT_NE(desktop.find("\nExec=fretblaze\n"), std::string::npos);
    EXPECT_NE(desktop.find("\nIcon=fretblaze\n"), std::string::npos);
}

// The unit runs the installed fbzds as a user of its own, with the parameters from the one
// settings file of this prefix, and starts it again when it fails.
TEST_F(Installed, ServiceUnitRunsTheInstalledServerWithTheOperatorsSettings)
{
    const std::string unit = readFile(installed("lib/systemd/system/fbzds.service"));
    const std::string settings = prefix_->path() + "/usr/etc/default/fbzds";
    EXPECT_NE(unit.find("\nEnvironmentFile=" + settings + "\n"), std::string::npos) << unit;
    // systemd keeps ${FBZDS_NAME} as one argument, so "FBZ server" survives its space, but splits
    // the unbraced $FBZDS_OPTIONS at spaces, so it can hold several options or none. The test
    // expects the variables unexpanded, as they stand in the unit file.
    EXPECT_NE(unit.find("\nExecStart=" + installed("bin/fbzds") +
                        " -name ${FBZDS_NAME} -port ${FBZDS_PORT} -maxplayers "
                        "${FBZDS_MAXPLAYERS} $FBZDS_OPTIONS\n"),
              std::string::npos)
        << unit;
    for (const char* line : {"\nDynamicUser=yes\n", "\nRestart=on-failure\n",
                             "\nStandardInput=null\n", "\nWantedBy=multi-user.target\n"})
        EXPECT_NE(unit.find(line), std::string::npos) << line;
    const std::string values = readFile(settings);
    for (const char* line : {"\nFBZDS_NAME=\"FBZ server\"\n", "\nFBZDS_PORT=50505\n",
                             "\nFBZDS_MAXPLAYERS=4\n", "\nFBZDS_OPTIONS=\"-onlylan\"\n",
                             "\n#FBZDS_PASSWORD=\n"})
        EXPECT_NE(values.find(line), std::string::npos) << line;
    // The file may hold the server's password.
    struct stat info;
    ASSERT_EQ(stat(settings.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others. The service's own user needs no access, since systemd reads an
    // EnvironmentFile itself before it starts the program.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Each unit names the installed program and the settings file of this prefix; the template
// unit one file per server in etc/fbzds, a folder the installation makes.
TEST_F(Installed, EveryUnitRunsItsInstalledProgramWithItsOwnSettings)
{
    const std::string etc = prefix_->path() + "/usr/etc";
    struct UnitCase {
        const char* unit;
        std::string environmentFile;
        std::string execStart;
        std::vector<const char*> lines;
    };
    const UnitCase cases[] = {
        {"fbzds@.service",
         etc + "/fbzds/%i.conf",
         installed("bin/fbzds") + " -name ${FBZDS_NAME} -port ${FBZDS_PORT} -maxplayers "
                                  "${FBZDS_MAXPLAYERS} $FBZDS_OPTIONS",
         {"\nDynamicUser=yes\n", "\nRestart=on-failure\n", "\nStandardInput=null\n"}},
        {"fbzmaster.service",
         etc + "/default/fbzmaster",
         installed("sbin/fbzmaster") +
             " --listen ${FBZMASTER_LISTEN} --db /var/lib/fbzmaster/list.db $FBZMASTER_OPTIONS",
         {"\nDynamicUser=yes\n", "\nStateDirectory=fbzmaster\n", "\nRestart=on-failure\n",
          "\nAmbientCapabilities=CAP_NET_BIND_SERVICE\n"}},
    };
    for (const UnitCase& entry : cases) {
        const std::string unit = readFile(installed("lib/systemd/system/") + entry.unit);
        EXPECT_NE(unit.find("\nEnvironmentFile=" + entry.environmentFile + "\n"), std::string::npos)
            << unit;
        EXPECT_NE(unit.find("\nExecStart=" + entry.execStart + "\n"), std::string::npos) << unit;
        for (const char* line : entry.lines)
            EXPECT_NE(unit.find(line), std::string::npos) << entry.unit << line;
    }
    EXPECT_TRUE(test::isDirectory(etc + "/fbzds"));
    const std::string values = readFile(etc + "/default/fbzmaster");
    // Port 80 is normally reserved for privileged processes, so this default depends on the
    // CAP_NET_BIND_SERVICE line checked above.
    for (const char* line : {"\nFBZMASTER_LISTEN=0.0.0.0:80\n", "\nFBZMASTER_OPTIONS=\"\"\n"})
        EXPECT_NE(values.find(line), std::string::npos) << line;
}

TEST_F(Installed, InstalledServerServesALoginAndEndsCleanlyOnSigterm)
{
    const std::uint16_t port = test::freePort();
    test::ChildProcess server(installed("bin/fbzds"), {"-name", "T", "-port", std::to_string(port),
                                                       "-maxplayers", "4", "-onlylan"});
    // The server's own message is awaited first, because a client that connects before the port is
    // open would be refused.
    ASSERT_GE(server.waitForOutput("Waiting for connections on port " + std::to_string(port)), 0);
    test::TestClient client(port);
    ASSERT_TRUE(client.connected());
    EXPECT_NE(client.login("Ana"), 0) << "the server gives the player an id";
    // Unhandled, SIGTERM would kill the process without an exit code of its own; the 0 below shows
    // that the server ends by itself.
    server.signal(SIGTERM);
    EXPECT_EQ(server.waitForExit(), 0);
}

TEST_F(Installed, InstalledLauncherStartsTheGameInTheGameFolder)
{
    test::PrivateXServer display(1024, 768, "-noreset");
    ASSERT_TRUE(display.running()) << "Xvfb could not be started";
    test::TempDir home;
    // Unsetting these keeps values from the tester's own shell from steering the launcher
    // elsewhere. Without XDG_DATA_HOME the data folder falls back to .local/share under HOME,
    // which is the folder expected below.
    ScopedEnvironment player({{"HOME", home.path().c_str()},
                              {"XDG_DATA_HOME", nullptr},
                              {"FRETBLAZE_PROGRAM", nullptr},
                              {"FRETBLAZE_CONFIG_WRITER", nullptr},
                              {"FRETBLAZE_DATA", nullptr},
                              {"FRETBLAZE_SONGS", nullptr}});
    const std::string output = home.file("output.txt");
    const std::string folder = home.path() + "/.local/share/fretblaze";
    // Fatal, because the checks below examine what this run leaves in the folder.
    ASSERT_EQ(test::startGameAndClose(installed("games/fretblaze"), display.display(), output), 0)
        << readFile(output) << readFile(folder + "/error.log");
    // The data folder is one link, but the songs are linked one by one: ember-road could not be a
    // link of its own if songs itself were a link to the installed folder.
    EXPECT_EQ(test::linkTarget(folder + "/data"), installed("share/fretblaze/data"));
    EXPECT_EQ(test::linkTarget(folder + "/songs/ember-road"),
              installed("share/fretblaze/songs/ember-road"));
    // Read after the game has closed, so the file must still equal the defaults plus the song
    // folder, whoever wrote it last.
    EXPECT_TRUE(test::sameSettings(test::loadConfig(folder + "/config.xml"),
                                   test::firstConfig(folder + "/songs")));
}

} // namespace
} // namespace fbz
