// The database keeps what it read of song_db.xml while the file is unchanged: its answers are
// always those of the engine's reader reading the whole file as it is now, whether the file
// is plain or hand-made, after its own rewrites and after changes made by anyone else.
#include "persistence/song_db_snapshot.h"
#include "song_db_fixture.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace fbz
{
namespace
{

using namespace fbz::test;

std::vector<std::uint8_t> withHeader(const std::string& entries)
{
    std::vector<std::uint8_t> bytes = songDbHeader();
    const std::vector<std::uint8_t> text = utf16le(ascii(entries));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// What the engine's reader takes from the whole file for an id.
struct Reading {
    bool found = false;
    SongEntry entry;
};

Reading wholeFileReading(irr::io::IFileSystem* fileSystem, const std::vector<std::uint8_t>& bytes,
                         std::uint32_t id)
{
    Reading reading;
    reading.found = findSongEntry(fileSystem, decodeSongDb(bytes), id, reading.entry);
    return reading;
}

void expectSameReading(const Reading& expected, const Reading& actual)
{
    ASSERT_EQ(expected.found, actual.found);
    if (!expected.found)
        return;
    EXPECT_TRUE(expected.entry.dir == actual.entry.dir);
    for (int i = 0; i < kSongValueCount; ++i)
        EXPECT_EQ(expected.entry.values[i], actual.entry.values[i]) << kSongValueNames[i];
}

class SongDbSnapshotReading : public SongDatabaseFile
{
  protected:
    // Every id in `ids` reads from the snapshot as from the whole file.
    void expectReadsLikeTheWholeFile(const std::vector<std::uint8_t>& bytes,
                                     const std::vector<std::uint32_t>& ids)
    {
        SongDbSnapshot snapshot = takeSnapshot(fileSystem(), bytes, FileIdentity{});
        for (std::uint32_t id : ids) {
            SCOPED_TRACE(id);
            Reading fromSnapshot;
            fromSnapshot.found = snapshotEntry(snapshot, fileSystem(), id, fromSnapshot.entry);
            expectSameReading(wholeFileReading(fileSystem(), bytes, id), fromSnapshot);
        }
    }
};

TEST_F(SongDbSnapshotReading, PlainAndHandMadeFilesReadAsTheEnginesReaderReadsThem)
{
    const std::string five = "<5 dir=\"/five\" guit_easy=\"5\">";
    const struct {
        const char* what;
        std::string entries;
    } cases[] = {
        {"as written", five + "<6 dir=\"/six\" " + kZeros + ">"},
        {"line breaks and a declaration between", five + "\r\n<?pi x?>\n<6 dir=\"/six\">"},
        {"closed, single quotes, no blanks", "<5/><6 dir='/s\"x'song_rating=\"3\"/>"},
        {"entities and a lone character after one",
         "<5 dir=\"R&amp;B\"><6 dir=\"a&lt;b&gt;&#x;\">"},
        {"a name that only starts with the id", "<5/x dir=\"/x\">" + five},
        {"an attribute without value swallows the next", "<5 dir=\"/a\" loose><6 dir=\"/b\">"},
        {"the same id twice: the first counts", five + "<5 dir=\"/second\" guit_easy=\"9\">"},
        {"a comment hides an entry", "<!-- " + five + " -->"},
        {"a closing tag between", five + "</5><6 dir=\"/six\">"},
        {"markup inside a value", "<5 dir=\"/a>b\" guit_easy=\"1\"><6 dir=\"<\">"},
        {"cut off at the end", five + "<6 dir=\"/six"},
        {"leading zeros and an id beyond 32 bits", "<05 dir=\"/z\"><4294967301 dir=\"/big\">"},
        {"numbers out of range and not numbers",
         "<5 guit_easy=\"99999999999\" guit_hard=\"-3x\" bass_easy=\"\">"},
        {"text with markup characters", "a & b " + five + " c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectReadsLikeTheWholeFile(withHeader(c.entries), {5, 6, 4294967301u % 4294967296u});
        expectReadsLikeTheWholeFile(utf16le(ascii(c.entries)), {5, 6});
    }
}

TEST_F(SongDbSnapshotReading, RewritesFollowTheFileWithoutReadingItAgain)
{
    SongDatabase db(fileSystem(), dbPath);
    // Only a notes.mid's size and first line make its id: each has its own size.
    const std::vector<std::string> dirs = {
        song("plain", "1\n"), song("R&B", "22\n"), song("say \"hi\" <now>", "333\n"),
        song("caf\xC3\xA9 \xF0\x9F\x8E\xB8", "4444\n"), song("tab\there", "55555\n")};
    for (const std::string& dir : dirs)
        EXPECT_EQ(db.registerSong(dir), 1);
    int score = 100;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < dirs.size(); ++i) {
            db.updateEntry(dirs[i], static_cast<int>(i) % kSongValueCount, ++score);
            // A database opened now reads the file afresh; both must give the same answers.
            SongDatabase fresh(fileSystem(), dbPath);
            for (const std::string& dir : dirs) {
                SCOPED_TRACE(dir);
                const std::uint32_t id = idOf(dir);
                EXPECT_EQ(directoryOf(db, id), dir);
                EXPECT_EQ(directoryOf(fresh, id), dir);
                testing::internal::CaptureStdout();
                EXPECT_EQ(db.registerSong(dir), 0);
                EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
            }
        }
    }
}

TEST_F(SongDatabaseFile, ChangesMadeByOthersAreSeen)
{
    const std::string dir = song("song", "a song\n");
    const std::uint32_t id = idOf(dir);
    writeFile(withHeader(entryText(id, "/old", kZeros)));
    SongDatabase db(fileSystem(), dbPath);
    EXPECT_EQ(directoryOf(db, id), "/old");

    // Edited in place to the same size, with an older modification time (as a copy that keeps
    // times would leave it).
    writeFile(withHeader(entryText(id, "/new", kZeros)));
    const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, dbPath.c_str(), older, 0), 0);
    EXPECT_EQ(directoryOf(db, id), "/new");

    // Replaced by another file renamed over it.
    const std::string other = dbPath + ".other";
    {
        std::ofstream out(other, std::ios::binary);
        const std::vector<std::uint8_t> bytes = withHeader(entryText(id + 1, "/next", kZeros));
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    ASSERT_EQ(std::rename(other.c_str(), dbPath.c_str()), 0);
    EXPECT_EQ(directoryOf(db, id), "<none>");
    EXPECT_EQ(directoryOf(db, id + 1), "/next");

    // A score stored now keeps the other program's entry.
    EXPECT_EQ(db.registerSong(dir), 1);
    db.updateEntry(dir, 2, 40);
    EXPECT_EQ(entriesText(),
              entryText(id + 1, "/next", kZeros) + entryText(id, dir, numbers({0, 0, 40})));
}

} // namespace
} // namespace fbz
