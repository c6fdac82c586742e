/*
 * Packs the build into two Debian packages, installs both with dpkg into a scratch root, and tests
 * the archives and the installed files. Packing and installing happen once, before the first test,
 * and the tests share the resulting paths through static members; when that step fails, its log
 * becomes the failure text of the tests. The units are tested in two ways: systemd-analyze checks
 * copies whose paths point into the scratch root, and unitCommand turns ExecStart into words that
 * are run as child processes. Some tests add files to the shared root, and these stay there for
 * the tests that follow.
 */
#include "firstrun_support.h"
#include "unit_command.h"

#include "tests/songs/demo_songs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <set>
#include <sstream>

namespace fbz
{
namespace
{

using test::readFile;

// Limits in milliseconds: 10 * 60 * 1000 gives ten minutes for packing, and lintian gets the same.
// The shorter tool runs, dpkg's installation among them, get one minute. kReplyMs limits one wait
// on a socket, not a whole exchange.
constexpr int kPackMs = 10 * 60 * 1000;
constexpr int kListMs = 60 * 1000;
constexpr int kLintMs = 10 * 60 * 1000;
constexpr int kReplyMs = 10 * 1000;

// The first .deb in `dir` whose name starts with `prefix`.
std::string findPackage(const std::string& dir, const std::string& prefix)
{
    // A folder that cannot be opened gives a null listing, which skips the loop and returns the
    // empty string, the same answer as for no match. readdir promises no sorted order, so with
    // several matches the file system decides which one is returned.
    DIR* listing = opendir(dir.c_str());
    std::string found;
    while (listing != nullptr && found.empty()) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        // The callers' prefixes end in the underscore after the package name, so "fretblaze_" does
        // not match a file that starts with "fretblaze-master_". The size test has to come before
        // the suffix test: for a name shorter than four characters, size() - 4 would wrap around
        // and compare would throw.
        if (name.compare(0, prefix.size(), prefix) == 0 && name.size() > 4 &&
            name.compare(name.size() - 4, 4, ".deb") == 0)
            found = dir + "/" + name;
    }
    if (listing != nullptr)
        closedir(listing);
    return found;
}

// The paths of a `dpkg-deb --contents` listing: the last field of each line.
std::set<std::string> listedPaths(const std::string& listing)
{
    std::set<std::string> paths;
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        // A line that ends in " ./etc/fbzds/" gives "./etc/fbzds/". Folders keep their closing
        // slash, so an expected folder must be written with it. A line without a space adds
        // nothing to the set.
        const std::size_t last = line.rfind(' ');
        if (last != std::string::npos)
            paths.insert(line.substr(last + 1));
    }
    return paths;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// One GET to 127.0.0.1:port; the whole reply, "" when nothing could be exchanged.
std::string httpGet(std::uint16_t port, const std::string& target)
{
    // If no socket can be made, the descriptor is -1 and connect fails too, so that case needs no
    // branch of its own and ends in an empty reply.
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(port);
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) == 0) {
        // "Connection: close" asks the server to hang up after its reply. The read loop depends on
        // that, as it takes the end of the stream, not a Content-Length, for the end of the reply.
        const std::string request =
            "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test program. A request sent in part counts as failed, and the reply
        // stays empty.
        if (::send(connection, request.data(), request.size(), MSG_NOSIGNAL) ==
            static_cast<ssize_t>(request.size())) {
            char piece[4096];
            pollfd wait{connection, POLLIN, 0};
            // The limit starts anew for each piece, so a long reply may take longer than kReplyMs
            // in total. A timeout (0) or an error (-1) ends the loop, and whatever had arrived by
            // then is returned.
            while (::poll(&wait, 1, kReplyMs) > 0) {
                const ssize_t got = ::recv(connection, piece, sizeof piece, 0);
                if (got <= 0)
                    break;
                reply.append(piece, static_cast<std::size_t>(got));
            }
        }
    }
    ::close(connection);
    return reply;
}

// Both packages, packed from this build and installed with dpkg into a scratch root, shared
// by the tests of the suite.
class DebianPackages : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        out_ = std::make_unique<test::TempDir>();
        const std::string log = out_->file("cpack.txt");
        // cpack writes the packages into the temporary folder through -B, so the searches below
        // find what this run has packed and not the leftovers of an earlier one.
        const int packed = test::runToEnd(
            FBZ_CPACK_COMMAND,
            {"-G", "DEB", "-B", out_->path(), "--config", test::builtProgram("CPackConfig.cmake")},
            log, kPackMs);
        // From here problem_ holds cpack's log, and it is cleared only after dpkg has succeeded.
        // The early return below can therefore leave without setting a message.
        problem_ = readFile(log);
        game_ = findPackage(out_->path(), "fretblaze_");
        master_ = findPackage(out_->path(), "fretblaze-master_");
        if (packed != 0 || game_.empty() || master_.empty())
            return;
        root_ = out_->path() + "/root";
        // An empty dpkg database of its own is all the scratch root needs.
        const std::string database = root_ + "/var/lib/dpkg";
        // mkdir makes a single level, so the parents must stand before their children in this
        // list.
        for (const std::string& folder :
             {root_, root_ + "/var", root_ + "/var/lib", database, database + "/info",
              database + "/updates", database + "/triggers"})
            mkdir(folder.c_str(), 0755);
        // An empty status file tells dpkg that nothing is installed. The libraries the packages
        // depend on are then missing as far as dpkg knows, which is why --force-depends is needed
        // below.
        test::writeFile(database + "/status", "");
        const std::string installLog = out_->file("dpkg.txt");
        // --force-not-root lets an ordinary user install, and --force-script-chrootless runs
        // package scripts without a chroot into the scratch root, which that user could not do.
        // Both packages go into one call, so a file owned by both would show up as a conflict
        // here.
        const int installed =
            test::runToEnd("/usr/bin/dpkg",
                           {"--root", root_, "--force-depends", "--force-not-root",
                            "--force-script-chrootless", "-i", game_, master_},
                           installLog, kListMs);
        if (installed != 0)
            problem_ = readFile(installLog);
        else
            problem_.clear();
    }
    static void TearDownTestSuite() { out_.reset(); }

    // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests can use game_,
    // master_ and root_ without checking them first.
    void SetUp() override { ASSERT_TRUE(problem_.empty()) << problem_; }

    // A failing dpkg-deb is recorded by EXPECT and does not stop the test, which goes on with
    // whatever was written. The listing file has a fixed name and is read back before the next
    // call can reuse it.
    static std::set<std::string> contents(const std::string& package)
    {
        const std::string listing = out_->file("contents.txt");
        EXPECT_EQ(test::runToEnd("/usr/bin/dpkg-deb", {"--contents", package}, listing, kListMs),
                  0);
        return listedPaths(readFile(listing));
    }
    // The text is returned as dpkg-deb prints it, with its line end, so it suits a search for a
    // part better than a comparison of the whole.
    static std::string field(const std::string& package, const std::string& name)
    {
        const std::string output = out_->file("field.txt");
        EXPECT_EQ(test::runToEnd("/usr/bin/dpkg-deb", {"--field", package, name}, output, kListMs),
                  0);
        return readFile(output);
    }
    // A file of the scratch root by its installed path.
    static std::string installed(const std::string& path) { return root_ + path; }

    // Owns the folder that holds the packages, the tools' logs and the scratch root. It is static
    // because GoogleTest makes a new fixture object for each test, and packing again for each of
    // them would be slow.
    static std::unique_ptr<test::TempDir> out_;
    static std::string game_;
    static std::string master_;
    // Has no slash at its end, as installed() joins it directly to a path that starts with one.
    static std::string root_;
    static std::string problem_;
};

std::unique_ptr<test::TempDir> DebianPackages::out_;
std::string DebianPackages::game_;
std::string DebianPackages::master_;
std::string DebianPackages::root_;
// The starting text is not empty, so SetUp also fails when the suite's setup ends before cpack's
// log has been read.
std::string DebianPackages::problem_ = "not packed";

// ---- what each package holds -----------------------------------------------------------------

TEST_F(DebianPackages, GameHoldsItsProgramsDataSongsUnitsPagesAndEntries)
{
    const std::set<std::string> paths = contents(game_);
    std::vector<std::string> expected = {
        "./usr/games/fretblaze",
        "./usr/bin/fbzds",
        "./usr/bin/fbzchart",
        "./usr/libexec/fretblaze/fretblaze",
        "./usr/libexec/fretblaze/fbzconfig",
        "./usr/share/fretblaze/data/theme.xml",
        "./usr/share/fretblaze/data/font.xml",
        "./usr/lib/systemd/system/fbzds.service",
        "./usr/lib/systemd/system/fbzds@.service",
        "./etc/default/fbzds",
        "./etc/fbzds/",
        "./usr/share/applications/fretblaze.desktop",
        "./usr/share/icons/hicolor/256x256/apps/fretblaze.png",
        "./usr/share/metainfo/org.fretblaze.fretblaze.metainfo.xml",
        "./usr/share/man/man6/fretblaze.6.gz",
        "./usr/share/man/man6/fbzds.6.gz",
        "./usr/share/man/man1/fbzchart.1.gz",
        "./usr/share/doc/fretblaze/copyright",
        "./usr/share/doc/fretblaze/changelog.gz"};
    // Adds four paths for each demo song; a song named ember-road gives
    // "./usr/share/fretblaze/songs/ember-road/notes.mid" and its three audio files.
    for (const std::string& song : test::demoSongNames())
        for (const char* file : {"notes.mid", "song.ogg", "guitar.ogg", "rhythm.ogg"})
            expected.push_back("./usr/share/fretblaze/songs/" + song + "/" + file);
    for (const std::string& path : expected)
        EXPECT_EQ(paths.count(path), 1u) << path;
    // dpkg normally refuses to unpack a file that another installed package owns, so these two
    // must stay out of the game's package for both packages to fit on one machine.
    for (const char* path : {"./usr/sbin/fbzmaster", "./etc/default/fbzmaster"})
        EXPECT_EQ(paths.count(path), 0u) << path << " belongs to fretblaze-master";
}

// An operator of the server list installs the master server alone, without the game's engine.
TEST_F(DebianPackages, MasterHoldsOnlyTheMasterServer)
{
    const std::set<std::string> paths = contents(master_);
    for (const char* path : {"./usr/sbin/fbzmaster", "./usr/lib/systemd/system/fbzmaster.service",
                             "./etc/default/fbzmaster", "./usr/share/man/man8/fbzmaster.8.gz",
                             "./usr/share/doc/fretblaze-master/copyright",
                             "./usr/share/doc/fretblaze-master/changelog.gz"})
        EXPECT_EQ(paths.count(path), 1u) << path;
    for (const std::string& path : paths)
        EXPECT_TRUE(path.find("fretblaze/") == std::string::npos &&
                    path.find("fbzds") == std::string::npos)
            << path << " belongs to the game";
}

struct DependencyCase {
    const char* package;
    // Refers to game_ or master_, which are static and so outlive the table of cases.
    const std::string& file;
    std::vector<const char*> needed;
    // Names are searched for as parts of the Depends text. Leaving out the version number here
    // makes the check wider: "libsqlite3" also catches "libsqlite3-0".
    std::vector<const char*> absent;
};

TEST_F(DebianPackages, DependsOnTheLibrariesItsProgramsLink)
{
    const DependencyCase cases[] = {
        {"fretblaze",
         game_,
         {"libirrlicht1.8", "libopenal1", "libvorbisfile3", "libxrandr2", "libc6"},
         {"libmicrohttpd", "libsqlite3"}},
        {"fretblaze-master",
         master_,
         {"libmicrohttpd12", "libsqlite3-0", "libc6"},
         {"libirrlicht", "libopenal", "libvorbis", "libx11"}},
    };
    for (const DependencyCase& entry : cases) {
        const std::string depends = field(entry.file, "Depends");
        for (const char* library : entry.needed)
            EXPECT_TRUE(contains(depends, library))
                << entry.package << " " << library << ": " << depends;
        for (const char* library : entry.absent)
            EXPECT_FALSE(contains(depends, library))
                << entry.package << " " << library << ": " << depends;
    }
}

TEST_F(DebianPackages, GameSuggestsTheSongPacks)
{
    // Suggests, unlike Depends, does not hold up the installation when the packs are missing.
    const std::string suggests = field(game_, "Suggests");
    EXPECT_TRUE(contains(suggests, "fretsonfire-songs-sectoid")) << suggests;
    EXPECT_TRUE(contains(suggests, "fretsonfire-songs-muldjord")) << suggests;
}

// dpkg keeps an operator's edited settings over an upgrade only for files it knows as conffiles.
TEST_F(DebianPackages, OperatorsSettingsAreConffiles)
{
    // dpkg lists a conffile in its status file as a line of one space, the path, another space and
    // a checksum. The line break and spaces around the path make the match cover the whole path,
    // so "/etc/default/fbzds.old" would not count.
    const std::string status = readFile(installed("/var/lib/dpkg/status"));
    for (const char* settings : {"\n /etc/default/fbzds ", "\n /etc/default/fbzmaster "})
        EXPECT_TRUE(contains(status, settings)) << settings << " in\n" << status;
}

// ---- manual pages, software-centre entry, lintian ----------------------------------------------

TEST_F(DebianPackages, EveryManualPageRendersWithoutWarnings)
{
    const std::pair<const char*, const char*> pages[] = {
        {"/usr/share/man/man6/fretblaze.6.gz", "fretblaze - five-fret guitar rhythm game"},
        {"/usr/share/man/man6/fbzds.6.gz", "fbzds - Fretblaze dedicated game server"},
        {"/usr/share/man/man1/fbzchart.1.gz", "fbzchart - show a Fretblaze chart"},
        {"/usr/share/man/man8/fbzmaster.8.gz", "fbzmaster - master server of the Fretblaze"},
    };
    // Fixes the width and the language whatever the user's own settings are. A narrower page could
    // break a line inside one of the phrases looked for below.
    test::ScopedEnvironment plain({{"MANWIDTH", "80"}, {"LC_ALL", "C.UTF-8"}, {"MANPAGER", "cat"}});
    for (const auto& [page, name] : pages) {
        const std::string output = out_->file("man.txt");
        EXPECT_EQ(
            test::runToEnd("/usr/bin/man", {"--warnings", "-l", installed(page)}, output, kListMs),
            0)
            << page;
        const std::string text = readFile(output);
        EXPECT_TRUE(contains(text, name)) << page << ":\n" << text;
        EXPECT_TRUE(contains(text, "SEE ALSO")) << page;
        EXPECT_TRUE(contains(text, "Fretblaze " FBZ_PROJECT_VERSION)) << page;
        // The exit code need not show formatting warnings, so the text is searched as well. A page
        // that used the word "warning" itself would fail here too.
        EXPECT_FALSE(contains(text, "warning")) << page << ":\n" << text;
    }
}

TEST_F(DebianPackages, SoftwareCentreEntryAndDesktopEntryPassTheirValidators)
{
    const std::string metainfo =
        installed("/usr/share/metainfo/org.fretblaze.fretblaze.metainfo.xml");
    const std::string desktop = installed("/usr/share/applications/fretblaze.desktop");
    const std::string output = out_->file("validate.txt");
    // --no-net leaves the addresses named in the entry unvisited, so the result does not depend on
    // a network.
    EXPECT_EQ(test::runToEnd("/usr/bin/appstreamcli", {"validate", "--no-net", metainfo}, output,
                             kListMs),
              0)
        << readFile(output);
    // The output file is the one appstreamcli has just used. The check for an empty text below
    // relies on runToEnd starting the file anew.
    EXPECT_EQ(test::runToEnd("/usr/bin/desktop-file-validate", {desktop}, output, kListMs), 0)
        << readFile(output);
    EXPECT_EQ(readFile(output), "") << "desktop-file-validate has no hints either";

    const std::string entry = readFile(metainfo);
    // The id must equal the file name of the desktop entry, as this is how a software centre finds
    // what to launch.
    EXPECT_TRUE(contains(entry, "<launchable type=\"desktop-id\">fretblaze.desktop</launchable>"));
}

// A new version needs its entry in the changelog and among the software centre's releases.
TEST_F(DebianPackages, ChangelogAndSoftwareCentreEntryBeginWithTheVersionBeingPacked)
{
    const std::string entry =
        readFile(installed("/usr/share/metainfo/org.fretblaze.fretblaze.metainfo.xml"));
    // The space after "<release" keeps the enclosing "<releases>" element from matching.
    const std::size_t firstRelease = entry.find("<release ");
    ASSERT_NE(firstRelease, std::string::npos) << entry;
    // Compares positions: the release with this version must start exactly where the first release
    // starts. If it came second, or were missing, the two positions would differ. The version has
    // to be the element's first attribute for the text to match.
    EXPECT_EQ(entry.find("<release version=\"" FBZ_PROJECT_VERSION "\""), firstRelease) << entry;
    for (const char* package : {"fretblaze", "fretblaze-master"}) {
        const std::string output = out_->file("changelog.txt");
        ASSERT_EQ(test::runToEnd("/bin/gzip",
                                 {"-dc", installed("/usr/share/doc/") + package + "/changelog.gz"},
                                 output, kListMs),
                  0);
        const std::string changelog = readFile(output);
        // rfind with position 0 can match only at the start of the text, so this asks whether the
        // changelog begins with the version. The changelog of fretblaze-master is expected to
        // begin with "fretblaze (" as well, not with its own package's name.
        EXPECT_EQ(changelog.rfind("fretblaze (" FBZ_PROJECT_VERSION ") ", 0), 0u) << changelog;
    }
}

// Lintian's errors are what Debian refuses a package for; its warnings are listed in the log.
TEST_F(DebianPackages, PassLintianWithoutErrors)
{
    const std::string output = out_->file("lintian.txt");
    // Warnings leave the exit code at 0, so the report is printed even when the test passes.
    const int code =
        test::runToEnd("/usr/bin/lintian", {"--fail-on", "error", game_, master_}, output, kLintMs);
    const std::string report = readFile(output);
    EXPECT_EQ(code, 0) << report;
    std::cout << report;
}

// ---- the units, run as systemd runs them ------------------------------------------------------

// A unit's text with the paths it names moved into the scratch root.
std::string rootedUnit(const std::string& root, std::string unit)
{
    // A folder counts only right after '=' or a space, where a path begins. With the root
    // "/tmp/r", "ExecStart=/usr/bin/fbzds" becomes "ExecStart=/tmp/r/usr/bin/fbzds", while a
    // "/usr/" in the middle of a longer path stays.
    for (const char* folder : {"/usr/", "/etc/"})
        for (const char before : {'=', ' '}) {
            const std::string from = std::string(1, before) + folder;
            const std::string to = std::string(1, before) + root + folder;
            // The search goes on behind the inserted text, so a path that has been moved is not
            // looked at again.
            for (std::size_t at = unit.find(from); at != std::string::npos;
                 at = unit.find(from, at + to.size()))
                unit.replace(at, from.size(), to);
        }
    return unit;
}

TEST_F(DebianPackages, SystemdFindsNothingWrongInTheUnits)
{
    const std::string folder = out_->path() + "/verify";
    mkdir(folder.c_str(), 0755);
    // The first name is the installed file, the second the name it is checked under. A template
    // has no instance of its own, so it is checked as the instance "friday".
    const std::pair<const char*, const char*> units[] = {
        {"fbzds.service", "fbzds.service"},
        {"fbzds@.service", "fbzds@friday.service"},
        {"fbzmaster.service", "fbzmaster.service"},
    };
    // The manual pages are installed in the scratch root, not on the host, so the check for them
    // is switched off.
    std::vector<std::string> arguments = {"verify", "--man=no"};
    for (const auto& [installedName, checkedName] : units) {
        const std::string unit = readFile(installed("/usr/lib/systemd/system/") + installedName);
        ASSERT_FALSE(unit.empty()) << installedName;
        test::writeFile(folder + "/" + checkedName, rootedUnit(root_, unit));
        arguments.push_back(folder + "/" + checkedName);
    }
    const std::string output = out_->file("verify.txt");
    EXPECT_EQ(test::runToEnd("/usr/bin/systemd-analyze", arguments, output, kListMs), 0)
        << readFile(output);
    // systemd-analyze can print a remark and still end with 0, so its output has to be empty too.
    EXPECT_EQ(readFile(output), "");
}

// The words of a unit's ExecStart with its EnvironmentFile read, the program and the files it
// names taken from the scratch root.
std::vector<std::string> unitCommand(const std::string& root, const std::string& unitPath,
                                     const test::UnitEnvironment& overrides,
                                     const std::string& instance = {})
{
    const std::string unit = readFile(root + unitPath);
    std::string settingsPath = test::unitSetting(unit, "EnvironmentFile");
    // For the instance "friday", "/etc/fbzds/%i.conf" becomes "/etc/fbzds/friday.conf". The file
    // is read below, so a test that makes its own settings file must write it before calling this
    // function.
    for (std::size_t at = settingsPath.find("%i"); at != std::string::npos;
         at = settingsPath.find("%i"))
        settingsPath.replace(at, 2, instance);
    test::UnitEnvironment environment = test::readEnvironmentFile(readFile(root + settingsPath));
    // Applied after the file has been read, so an override wins over the installed value of the
    // same name.
    for (const auto& [name, value] : overrides)
        environment[name] = value;
    std::vector<std::string> words =
        test::commandWords(test::unitSetting(unit, "ExecStart"), environment, instance);
    for (std::string& word : words)
        if (!word.empty() && word[0] == '/')
            word = root + word;
    return words;
}

// fbzmaster as its unit starts it, with the installed settings file (only the address moved to
// a free loopback port): an entry added before SIGTERM is listed after the next start.
TEST_F(DebianPackages, MasterStartedByItsUnitKeepsItsListAcrossARestart)
{
    const std::uint16_t port = test::freePort();
    const std::string listen = "127.0.0.1:" + std::to_string(port);
    const std::vector<std::string> command = unitCommand(
        root_, "/usr/lib/systemd/system/fbzmaster.service", {{"FBZMASTER_LISTEN", listen}});
    mkdir(installed("/var/lib/fbzmaster").c_str(), 0755); // what StateDirectory= makes
    const std::string ready = "listening on " + listen + " with ";
    {
        // The block destroys the first server's object before the second one starts, as both use
        // the same port and the same state folder. at(0) throws when the unit gave no command,
        // which fails the test instead of reading past the vector.
        std::unique_ptr<test::ChildProcess> master(
            new test::ChildProcess(command.at(0), {command.begin() + 1, command.end()}));
        // Starting from 0 entries shows that the one entry found after the restart comes from the
        // request below.
        ASSERT_GE(master->waitForOutput(ready + "0 entries"), 0);
        const std::string added = httpGet(
            port, "/add.php?name=Friday%20Jam&port=50600&players=1&maxplayers=4&version=0.900000");
        // The spaces around 200 match the status line, "HTTP/1.1 200 OK", and not digits inside a
        // longer number.
        EXPECT_TRUE(contains(added, " 200 ")) << added;
        master->signal(SIGTERM);
        EXPECT_EQ(master->waitForExit(), 0) << "SIGTERM ends it cleanly";
    }
    test::ChildProcess again(command.at(0), {command.begin() + 1, command.end()});
    ASSERT_GE(again.waitForOutput(ready + "1 entries"), 0);
    const std::string list = httpGet(port, "/list2.php");
    EXPECT_TRUE(contains(list, "\n127.0.0.1:50600 1 4 0.900000 Friday Jam")) << list;
    again.signal(SIGTERM);
    EXPECT_EQ(again.waitForExit(), 0);
    EXPECT_TRUE(test::isDirectory(installed("/var/lib/fbzmaster")));
    struct stat database;
    EXPECT_EQ(stat(installed("/var/lib/fbzmaster/list.db").c_str(), &database), 0)
        << "the list is kept in the state folder";
}

// Two servers of the template unit on one host, each from its own /etc/fbzds/NAME.conf: each
// listens on its own port and lets in as many players as its own file says.
TEST_F(DebianPackages, EachTemplateServerReadsItsOwnSettingsFile)
{
    struct Instance {
        const char* name;
        std::uint16_t port;
        int maxPlayers;
    };
    const std::uint16_t firstPort = test::freePort();
    std::uint16_t secondPort = test::freePort();
    // Neither port is in use by a server yet, so freePort may hand out the same number twice.
    while (secondPort == firstPort)
        secondPort = test::freePort();
    const Instance instances[] = {{"friday", firstPort, 1}, {"saturday", secondPort, 2}};
    // readEnvironmentFile lets a later line replace an earlier one of the same name, so the values
    // appended to this text below win over the defaults.
    const std::string defaults = readFile(installed("/etc/default/fbzds"));
    std::vector<std::unique_ptr<test::ChildProcess>> servers;
    for (const Instance& instance : instances) {
        // The operator's way: a copy of the default file with its own values.
        test::writeFile(installed("/etc/fbzds/") + instance.name + ".conf",
                        defaults + "FBZDS_NAME=\"" + instance.name +
                            " night\"\nFBZDS_PORT=" + std::to_string(instance.port) +
                            "\nFBZDS_MAXPLAYERS=" + std::to_string(instance.maxPlayers) + "\n");
        const std::vector<std::string> command =
            unitCommand(root_, "/usr/lib/systemd/system/fbzds@.service", {}, instance.name);
        servers.push_back(std::make_unique<test::ChildProcess>(
            command.at(0), std::vector<std::string>(command.begin() + 1, command.end())));
        // Waiting for this line keeps the logins below from reaching a server that is not
        // listening yet. Both servers are running before the first player joins.
        ASSERT_GE(servers.back()->waitForOutput("Waiting for connections on port " +
                                                std::to_string(instance.port)),
                  0)
            << instance.name;
    }
    for (std::size_t i = 0; i < servers.size(); ++i) {
        const Instance& instance = instances[i];
        // Keeps the players connected until the end of the round; if they left earlier, the extra
        // player would find a free place.
        std::vector<std::unique_ptr<test::TestClient>> players;
        for (int player = 0; player < instance.maxPlayers; ++player) {
            players.push_back(std::make_unique<test::TestClient>(instance.port));
            EXPECT_NE(players.back()->login("P" + std::to_string(player)), 0) << instance.name;
        }
        // "friday" is full after P0, "saturday" after P0 and P1. The refusal is read from the
        // server's own output, so the result of this login is not checked.
        test::TestClient oneTooMany(instance.port);
        oneTooMany.login("Extra");
        EXPECT_GE(servers[i]->waitForOutput("Server is full"), 0) << instance.name;
    }
    for (const auto& server : servers) {
        server->signal(SIGTERM);
        EXPECT_EQ(server->waitForExit(), 0);
    }
}

} // namespace
} // namespace fbz
