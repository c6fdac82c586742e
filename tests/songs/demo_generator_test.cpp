/*
 * Runs the built song generator into a temporary folder, then compares each demo song's chart and
 * four stems with the copies in the source tree.
 */
#include "demo_songs.h"

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::demoSongFolder;
using test::demoSongNames;

// A sanitizer build renders the three songs in a few minutes on a busy machine.
constexpr int kRenderMs = 15 * 60 * 1000;

TEST(DemoGenerator, RemakesTheCommittedSongsByteForByte)
{
    test::TempDir folder;
    test::ChildProcess generator(test::builtProgram("tools/fbzsong/fbzsong"), {folder.path()},
                                 folder.file("output.txt"));
    // A failed run stops the test here, before any comparison, with the contents of output.txt as
    // the message.
    ASSERT_EQ(generator.waitForExit(kRenderMs), 0) << test::readFile(folder.file("output.txt"));
    for (const std::string& name : demoSongNames()) {
        for (const char* file :
             {"notes.mid", "song.ogg", "guitar.ogg", "rhythm.ogg", "drums.ogg"}) {
            const std::string committed = test::readFile(demoSongFolder(name) + "/" + file);
            const std::string made = test::readFile(folder.path() + "/" + name + "/" + file);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files, and
            // the loop carries on to name the other differing files.
            EXPECT_TRUE(committed == made) << name << "/" << file << " differs";
        }
    }
}

} // namespace
} // namespace fbz
