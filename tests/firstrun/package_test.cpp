#include "firstrun_support.h"

#include "tests/songs/demo_songs.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <set>
#include <sstream>

namespace fbz
{
namespace
{

using test::readFile;

constexpr int kPackMs = 10 * 60 * 1000;
constexpr int kListMs = 60 * 1000;

std::string findPackage(const std::string& dir)
{
    DIR* listing = opendir(dir.c_str());
    std::string found;
    while (listing != nullptr && found.empty()) {
        const dirent* entry = readdir(listing);
        if (entry == nullptr)
            break;
        const std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".deb") == 0)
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
        const std::size_t last = line.rfind(' ');
        if (last != std::string::npos)
            paths.insert(line.substr(last + 1));
    }
    return paths;
}

TEST(DebianPackage, HoldsTheProgramsDataSongsUnitAndDesktopEntry)
{
    test::TempDir out;
    const std::string log = out.file("cpack.txt");
    ASSERT_EQ(test::runToEnd(FBZ_CPACK_COMMAND,
                             {"-G", "DEB", "-B", out.path(), "--config",
                              test::builtProgram("CPackConfig.cmake")},
                             log, kPackMs),
              0)
        << readFile(log);
    const std::string package = findPackage(out.path());
    ASSERT_FALSE(package.empty()) << readFile(log);

    const std::string contents = out.file("contents.txt");
    ASSERT_EQ(test::runToEnd("/usr/bin/dpkg-deb", {"--contents", package}, contents, kListMs), 0);
    const std::set<std::string> paths = listedPaths(readFile(contents));
    std::vector<std::string> expected = {"./usr/bin/fretblaze",
                                         "./usr/bin/fbzds",
                                         "./usr/bin/fbzchart",
                                         "./usr/libexec/fretblaze/fretblaze",
                                         "./usr/libexec/fretblaze/fbzconfig",
                                         "./usr/share/fretblaze/data/theme.xml",
                                         "./usr/share/fretblaze/data/font.xml",
                                         "./usr/lib/systemd/system/fbzds.service",
                                         "./etc/default/fbzds",
                                         "./usr/share/applications/fretblaze.desktop",
                                         "./usr/share/icons/hicolor/256x256/apps/fretblaze.png"};
    for (const std::string& song : test::demoSongNames())
        for (const char* file : {"notes.mid", "song.ogg", "guitar.ogg", "rhythm.ogg"})
            expected.push_back("./usr/share/fretblaze/songs/" + song + "/" + file);
    for (const std::string& path : expected)
        EXPECT_EQ(paths.count(path), 1u) << path;

    const std::string fields = out.file("fields.txt");
    ASSERT_EQ(test::runToEnd("/usr/bin/dpkg-deb", {"--field", package, "Package", "Depends"},
                             fields, kListMs),
              0);
    const std::string control = readFile(fields);
    EXPECT_NE(control.find("Package: fretblaze"), std::string::npos) << control;
    for (const char* library : {"libirrlicht1.8", "libopenal1", "libvorbisfile3", "libxrandr2"})
        EXPECT_NE(control.find(library), std::string::npos) << library << " in " << control;

    const std::string unpacked = out.path() + "/unpacked";
    ASSERT_EQ(test::runToEnd("/usr/bin/dpkg-deb", {"--raw-extract", package, unpacked},
                             out.file("extract.txt"), kListMs),
              0);
    EXPECT_EQ(readFile(unpacked + "/DEBIAN/conffiles"), "/etc/default/fbzds\n")
        << "the operator's settings survive upgrades";
    const std::string unit = readFile(unpacked + "/usr/lib/systemd/system/fbzds.service");
    EXPECT_NE(unit.find("\nExecStart=/usr/bin/fbzds "), std::string::npos) << unit;
    EXPECT_NE(unit.find("\nEnvironmentFile=/etc/default/fbzds\n"), std::string::npos) << unit;
}

} // namespace
} // namespace fbz
