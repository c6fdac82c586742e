// The song database file: registering, scores and ratings, finding a song by id, the song
// chooser's info, and files that are odd, hand-made or broken.
#include "song_db_fixture.h"

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace fbz
{
namespace
{

using namespace fbz::test;

// A missing file is created holding the bytes FF FE and the XML declaration in UTF-16LE, and a
// notice is printed. An existing file is opened silently and not touched, even when, like "kept",
// it has no header at all.
TEST_F(SongDatabaseFile, OpenCreatesAFileWithOnlyTheHeaderAndKeepsAnExistingOne)
{
    // Capturing has to start before the object is built, because the constructor itself prints the
    // notice.
    testing::internal::CaptureStdout();
    SongDatabase created(fileSystem(), dbPath);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "song_db.xml not found, creating new one.\n");
    const std::vector<std::uint8_t> expected = [] {
        std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
        const std::vector<std::uint8_t> text = utf16le(u"<?xml version=\"1.0\"?>\n");
        bytes.insert(bytes.end(), text.begin(), text.end());
        return bytes;
    }();
    EXPECT_EQ(fileBytes(), expected);

    writeFile(utf16le(u"kept"));
    testing::internal::CaptureStdout();
    SongDatabase opened(fileSystem(), dbPath);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(fileBytes(), utf16le(u"kept"));
}

TEST_F(SongDatabaseFile, OpenUsesTheWorkingDirectory)
{
    // The working directory belongs to the whole process, so it is put back before the checks.
    // That also shows the path was fixed at construction and does not follow later directory
    // changes.
    const fs::path before = fs::current_path();
    fs::current_path(root);
    SongDatabase db(fileSystem());
    fs::current_path(before);
    // The temporary directory may be reached through a symbolic link, while the working directory
    // is reported resolved; canonical() makes the two comparable.
    EXPECT_EQ(db.path(), fs::canonical(root).string() + "/song_db.xml");
    EXPECT_TRUE(fs::exists(dbPath));
}

TEST_F(SongDatabaseFile, RegisterAddsOnceAndFindsTheDirectory)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string dir = song("Song One", "first line\nrest");
    // The three results of registerSong: -1 when the directory has no notes.mid to make an id
    // from, 1 when the id had no entry, 0 when it already had one.
    EXPECT_EQ(db.registerSong(root + "/no song"), -1);
    EXPECT_EQ(db.registerSong(dir), 1);
    EXPECT_EQ(db.registerSong(dir), 0);
    const std::uint32_t id = idOf(dir);
    EXPECT_EQ(entriesText(), entryText(id, dir, kZeros));
    EXPECT_EQ(directoryOf(db, id), dir);
    EXPECT_EQ(directoryOf(db, id + 1), "<none>");
}

// Indices 0 to 7 are scores, where only a higher value replaces the old one. Indices 8 and 9 are
// ratings, where the newest value wins, even a lower one. Other indices change no value.
TEST_F(SongDatabaseFile, UpdateKeepsBestScoresStoresRatingsAndMovesTheEntryToTheEnd)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string a = song("a", "song a\n");
    const std::string b = song("b", "song bb\n");
    db.registerSong(a);
    db.registerSong(b);
    const std::uint32_t idA = idOf(a);
    const std::uint32_t idB = idOf(b);

    // The steps build on each other: the file is not reset between them, so each expected row also
    // holds what earlier steps stored. The 5000 from the first step, for example, must survive to
    // the last row.
    const struct {
        int index;
        int value;
        std::array<int, 10> stored;
    } steps[] = {
        {1, 5000, {0, 5000, 0, 0, 0, 0, 0, 0, 0, 0}},
        {1, 4000, {0, 5000, 0, 0, 0, 0, 0, 0, 0, 0}}, // lower: kept
        {1, 5000, {0, 5000, 0, 0, 0, 0, 0, 0, 0, 0}}, // equal: kept
        {7, 123, {0, 5000, 0, 0, 0, 0, 0, 123, 0, 0}},
        {8, 7, {0, 5000, 0, 0, 0, 0, 0, 123, 7, 0}},
        {9, 10, {0, 5000, 0, 0, 0, 0, 0, 123, 7, 10}},
        {8, 0, {0, 5000, 0, 0, 0, 0, 0, 123, 0, 10}}, // back to "no rating"
        {10, 99, {0, 5000, 0, 0, 0, 0, 0, 123, 0, 10}},
        {-2, 99, {0, 5000, 0, 0, 0, 0, 0, 123, 0, 10}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "index " << step.index << " value " << step.value);
        db.updateEntry(a, step.index, step.value);
        // Song a was registered first but is expected after b, because an update takes the entry
        // out and appends it again at the end.
        EXPECT_EQ(entriesText(),
                  entryText(idB, b, kZeros) + entryText(idA, a, numbers(step.stored)));
    }
}

TEST_F(SongDatabaseFile, UpdateWithoutNotesPrintsErrorAndWithoutEntryChangesNothing)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::vector<std::uint8_t> before = fileBytes();
    testing::internal::CaptureStdout();
    // This directory does not exist, so no id can be made and "Error" is printed. The next call
    // has a valid id but no entry for it, and updateEntry does not add one.
    db.updateEntry(root + "/missing", 0, 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error\n");
    db.updateEntry(song("unknown", "never registered\n"), 0, 100);
    EXPECT_EQ(fileBytes(), before);

    // The file deleted while the game runs: a score is not stored and no file appears.
    fs::remove(dbPath);
    // Unlike registerSong, which starts the file again, an update without a file has no entry to
    // change and must not create one.
    db.updateEntry(song("unknown", "never registered\n"), 0, 100);
    EXPECT_FALSE(fs::exists(dbPath));
}

// An id is made from the size and first line of notes.mid, so two different songs can collide. The
// database then takes the second for the first one moved elsewhere: the directory is replaced and
// the scores stay.
TEST_F(SongDatabaseFile, SongsWithSameSizeAndFirstLineShareOneEntry)
{
    SongDatabase db(fileSystem(), dbPath);
    // Both files are 14 bytes long, 10 for the first line with its line break and 4 after it; only
    // the last 4 differ, and they don't count towards the id.
    const std::string first = song("first", "same line\nAAAA");
    const std::string second = song("second", "same line\nBBBB");
    const std::string other = song("other", "other line\n");
    // The rest of the test makes sense only if the ids collide, so it stops here otherwise.
    ASSERT_EQ(idOf(first), idOf(second));
    db.registerSong(first);
    db.registerSong(other);
    db.updateEntry(first, 3, 777);

    testing::internal::CaptureStdout();
    EXPECT_EQ(db.registerSong(second), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "looks like a file was moved, updating directory\n");
    EXPECT_EQ(entriesText(), entryText(idOf(other), other, kZeros) +
                                 entryText(idOf(first), second, numbers({0, 0, 0, 777})));
}

TEST_F(SongDatabaseFile, MovedSongKeepsItsScoresAndMovesToTheEnd)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string dir = song("old place", "moving song\n");
    const std::string other = song("other", "other song\n");
    db.registerSong(dir);
    db.registerSong(other);
    db.updateEntry(dir, 4, 42);
    // Updating the other song last puts the entry of dir first again. Without this it would
    // already stand at the end, and the move made by registerSong below would not show.
    db.updateEntry(other, 0, 1);
    const std::uint32_t id = idOf(dir);
    // Renaming the directory leaves notes.mid as it was, so the id computed from the new place
    // still finds the old entry.
    fs::rename(dir, root + "/new place");
    EXPECT_EQ(db.registerSong(root + "/new place"), 0);
    EXPECT_EQ(directoryOf(db, id), root + "/new place");
    EXPECT_EQ(entriesText(), entryText(idOf(other), other, numbers({1})) +
                                 entryText(id, root + "/new place", numbers({0, 0, 0, 0, 42})));
}

TEST_F(SongDatabaseFile, IdWithTheTopBitSetIsWrittenAndMatchedUnsigned)
{
    SongDatabase db(fileSystem(), dbPath);
    std::string dir;
    std::uint32_t id = 0;
    // Tries songs with one more x each time, which changes both size and first line, until an id
    // is at least 0x80000000.
    for (int i = 0; id < 0x80000000u; ++i) {
        dir = song("song" + std::to_string(i), std::string(i + 1, 'x') + "\n");
        id = idOf(dir);
    }
    db.registerSong(dir);
    db.updateEntry(dir, 2, 99);
    EXPECT_EQ(entriesText(), entryText(id, dir, numbers({0, 0, 99})));
    // Printed as a signed number, the id 0x80000000 would become -2147483648 and its tag would
    // start with "<-".
    EXPECT_EQ(entriesText().find("<-"), std::string::npos);
    EXPECT_EQ(directoryOf(db, id), dir);
    EXPECT_EQ(db.registerSong(dir), 0);
}

TEST_F(SongDatabaseFile, MarkupCharactersInADirectoryAreEscapedAndReadBackIntact)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string odd = song("say \"hi\" <now> & 'then'", "odd song\n");
    const std::string plain = song("plain", "plain song\n");
    EXPECT_EQ(db.registerSong(odd), 1);
    EXPECT_EQ(db.registerSong(plain), 1);
    // The stored text differs from the real path, so this gives 0 without a rewrite only if the
    // directory is unescaped before it is compared.
    EXPECT_EQ(db.registerSong(odd), 0);
    db.updateEntry(odd, 0, 10);
    db.updateEntry(plain, 0, 20);
    EXPECT_EQ(directoryOf(db, idOf(odd)), odd);
    EXPECT_EQ(directoryOf(db, idOf(plain)), plain);
    // Double quotes, angle brackets and ampersands are escaped, but the single quotes stay, since
    // the value is enclosed in double quotes.
    const std::string escaped = root + "/say &quot;hi&quot; &lt;now&gt; &amp; 'then'";
    EXPECT_EQ(entriesText(), entryText(idOf(odd), escaped, numbers({10})) +
                                 entryText(idOf(plain), plain, numbers({20})));
}

TEST_F(SongDatabaseFile, OneCharacterAfterAnEscapedOneIsReadBack)
{
    SongDatabase db(fileSystem(), dbPath);
    // Distinct sizes of notes.mid give distinct ids.
    const char* const names[] = {"R&B", "1<2", "say \"x", "5>4", "&&", "&amp;"};
    std::string content = "\n";
    for (const char* name : names) {
        SCOPED_TRACE(name);
        content = "x" + content;
        const std::string dir = song(name, content);
        EXPECT_EQ(db.registerSong(dir), 1);
        // Silence is the real check here: a directory read back wrongly would differ from dir and
        // print the "file was moved" message, although the result would still be 0.
        testing::internal::CaptureStdout();
        EXPECT_EQ(db.registerSong(dir), 0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(directoryOf(db, idOf(dir)), dir);
        // A second object has to read the file from the start, so the answer cannot come from
        // something the first one remembered.
        SongDatabase fresh(fileSystem(), dbPath);
        EXPECT_EQ(directoryOf(fresh, idOf(dir)), dir);
    }
}

TEST_F(SongDatabaseFile, NonAsciiDirectoriesSurviveInEveryLocale)
{
    // The first name is valid UTF-8 with a character beyond 16 bits. The second ends in a lone E9
    // byte, which is not valid UTF-8 and must survive as well.
    const std::string utf8Name = "Mot\xC3\xB6rhead \xF0\x9F\x8E\xB8";
    const std::string latin1Name = "caf\xE9";
    for (const char* locale : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(locale);
        ASSERT_NE(std::setlocale(LC_ALL, locale), nullptr);
        // Each locale starts with a new file; otherwise the entries from the previous round would
        // make registerSong return 0 instead of 1.
        fs::remove(dbPath);
        SongDatabase db(fileSystem(), dbPath);
        for (const std::string& name : {utf8Name, latin1Name}) {
            const std::string dir = song(name, "song " + name + "\n");
            EXPECT_EQ(db.registerSong(dir), 1);
            EXPECT_EQ(db.registerSong(dir), 0) << "the directory must compare equal";
            EXPECT_EQ(directoryOf(db, idOf(dir)), dir);
        }
        if (std::string(locale) == "C.UTF-8") {
            const std::vector<std::uint8_t> bytes = fileBytes();
            // U+1F3B8 becomes the units D83C and DFB8, so the bytes searched for are 3C D8 B8 DF.
            // This is checked only for the UTF-8 locale; under "C" only the round trip counts.
            const std::vector<std::uint8_t> guitar = utf16le(u"\U0001F3B8");
            EXPECT_NE(std::search(bytes.begin(), bytes.end(), guitar.begin(), guitar.end()),
                      bytes.end())
                << "stored as a UTF-16 surrogate pair";
        }
    }
    // The locale is shared by the whole process, so later tests need the default one back.
    std::setlocale(LC_ALL, "C");
}

// A file without byte order mark and declaration is still read, and attributes it leaves out count
// as 0.
TEST_F(SongDatabaseFile, HandWrittenFileWithoutHeaderIsRead)
{
    const std::string dir = song("by hand", "hand song\n");
    const std::uint32_t id = idOf(dir);
    const std::string other = entryText(12, "/x", kZeros);
    writeFile(utf16le(
        ascii(other + "\r\n" + entryText(id, dir, "song_rating=\"3\" guit_hard=\"50\"") + "\r\n")));
    SongDatabase db(fileSystem(), dbPath);
    EXPECT_EQ(directoryOf(db, id), dir);
    EXPECT_EQ(db.registerSong(dir), 0);
    db.updateEntry(dir, 3, 60);
    // Only the tag itself is cut out, so the line breaks before and after it now stand together.
    // The new score 60 beats 50, the rating 3 is carried over, and no header is added.
    const std::vector<std::uint8_t> expected = utf16le(
        ascii(other + "\r\n" + "\r\n" + entryText(id, dir, numbers({0, 0, 0, 60, 0, 0, 0, 0, 3}))));
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(SongDatabaseFile, UpdateRemovesOnlyTheTagNamedExactlyByTheId)
{
    const std::string dir = song("exact", "exact song\n");
    const std::uint32_t id = idOf(dir);
    const std::string ids = std::to_string(id);
    // Three near misses that must stay. With an id of 12 they would be the longer id "<120", the
    // text "<12 x" inside a quoted value, and a "<12" tag inside a comment.
    const std::string decoys = "<" + ids + "0 dir=\"/a\" " + kZeros + ">" + "<9 dir=\"<" + ids +
                               " x\" " + kZeros + ">" + "<!-- <" + ids + " dir=\"c\"> -->";
    std::vector<std::uint8_t> bytes = {0xFF, 0xFE};
    const std::vector<std::uint8_t> body =
        utf16le(ascii(decoys + entryText(id, dir, kZeros) + "<7 dir=\"/z\" " + kZeros + ">"));
    bytes.insert(bytes.end(), body.begin(), body.end());
    writeFile(bytes);
    SongDatabase db(fileSystem(), dbPath);
    db.updateEntry(dir, 0, 5);
    std::vector<std::uint8_t> expected = {0xFF, 0xFE};
    // The real entry disappears from between the decoys and entry 7 and comes back at the end with
    // its new score.
    const std::vector<std::uint8_t> rest =
        utf16le(ascii(decoys + "<7 dir=\"/z\" " + kZeros + ">" + entryText(id, dir, numbers({5}))));
    expected.insert(expected.end(), rest.begin(), rest.end());
    EXPECT_EQ(fileBytes(), expected);
}

TEST_F(SongDatabaseFile, GarbageFileCountsAsEmptyAndIsNeverChanged)
{
    const std::string dir = song("song", "a song\n");
    // The first two samples have an odd number of bytes and so cannot be whole UTF-16 units. The
    // third has 12 bytes, so its length alone does not give it away.
    const std::vector<std::vector<std::uint8_t>> garbage = {
        {'n', 'o', 't', ' ', 'x', 'm', 'l', '<', '"'},              // 8-bit text
        {0xFF, 0xFE, '<', 0, '1', 0, 0x00},                         // odd length
        {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13}, // some binary file
    };
    for (const auto& bytes : garbage) {
        writeFile(bytes);
        SongDatabase db(fileSystem(), dbPath);
        // A result of 1 says that no entry was found, not that one was stored: the bytes are
        // compared below and must be the same.
        EXPECT_EQ(db.registerSong(dir), 1);
        EXPECT_EQ(directoryOf(db, idOf(dir)), "<none>");
        db.updateEntry(dir, 0, 100);
        EXPECT_EQ(fileBytes(), bytes);
    }
}

TEST_F(SongDatabaseFile, UnreadableFileIsNeverChanged)
{
    const std::string dir = song("song", "a song\n");
    // The path exists but cannot be read as a file. Neither opening nor registering nor updating
    // may replace the folder or put anything into it.
    fs::create_directory(dbPath); // a folder where the file should be
    SongDatabase db(fileSystem(), dbPath);
    EXPECT_EQ(db.registerSong(dir), 1);
    EXPECT_EQ(directoryOf(db, idOf(dir)), "<none>");
    db.updateEntry(dir, 0, 100);
    EXPECT_TRUE(fs::is_directory(dbPath));
    EXPECT_TRUE(fs::is_empty(dbPath));
}

TEST_F(SongDatabaseFile, FailedRewriteLeavesTheOldFileWhole)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string dir = song("song", "a song\n");
    db.registerSong(dir);
    const std::vector<std::uint8_t> before = fileBytes();
    // A folder occupies the name of the temporary file, which makes the rewrite fail before the
    // real file is touched.
    fs::create_directory(dbPath + ".tmp"); // the temporary file cannot be written
    db.updateEntry(dir, 0, 100);
    EXPECT_EQ(fileBytes(), before);
    fs::remove(dbPath + ".tmp");
    // The same object must recover once the obstacle is gone, and a successful rewrite leaves no
    // temporary file behind.
    db.updateEntry(dir, 0, 100);
    EXPECT_NE(fileBytes(), before);
    EXPECT_FALSE(fs::exists(dbPath + ".tmp"));
}

TEST_F(SongDatabaseFile, FailedAddLeavesTheOldFileWhole)
{
    SongDatabase db(fileSystem(), dbPath);
    db.registerSong(song("first", "first song\n"));
    const std::vector<std::uint8_t> before = fileBytes();
    fs::create_directory(dbPath + ".tmp");
    const std::string second = song("second", "second song\n");
    EXPECT_EQ(db.registerSong(second), 1);
    EXPECT_EQ(fileBytes(), before);
    fs::remove(dbPath + ".tmp");
    // Again 1, not 0: the failed add must not be remembered as an entry, since it never reached
    // the file.
    EXPECT_EQ(db.registerSong(second), 1);
    EXPECT_EQ(directoryOf(db, idOf(second)), second);
}

TEST_F(SongDatabaseFile, FileDeletedWhileRunningIsStartedAgainWithoutHeader)
{
    SongDatabase db(fileSystem(), dbPath);
    const std::string dir = song("song", "a song\n");
    fs::remove(dbPath);
    EXPECT_EQ(db.registerSong(dir), 1);
    // The header is written only when a missing file is opened, so the new file begins directly
    // with the entry. entriesText() expects a header, hence the comparison of raw bytes here.
    EXPECT_EQ(fileBytes(), utf16le(ascii(entryText(idOf(dir), dir, kZeros))));
    EXPECT_EQ(db.registerSong(dir), 0);
    db.updateEntry(dir, 5, 12);
    EXPECT_EQ(directoryOf(db, idOf(dir)), dir);
    EXPECT_EQ(fileBytes(), utf16le(ascii(entryText(idOf(dir), dir, numbers({0, 0, 0, 0, 0, 12})))));
}

TEST_F(SongDatabaseFile, ShortMarkupDeclarationsDoNotCrashTheReader)
{
    const struct {
        const char* declaration;
        // With "<!" alone, each later tag opens and closes a bracket of its own, so the
        // declaration's bracket stays open to the end and entry 5 is never seen.
        const char* fifth; // an unclosed declaration swallows the entries after it
    } cases[] = {{"<!x>", "/y"},  {"<!2 >", "/y"},   {"<!>", "/y"},
                 {"<!-->", "/y"}, {"<!<!a>>", "/y"}, {"<!", "<none>"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        std::vector<std::uint8_t> bytes = songDbHeader();
        const std::vector<std::uint8_t> text =
            utf16le(ascii(std::string(c.declaration) + "<4 dir=\"/x\">" + "<5 dir=\"/y\">"));
        bytes.insert(bytes.end(), text.begin(), text.end());
        writeFile(bytes);
        SongDatabase db(fileSystem(), dbPath);
        EXPECT_EQ(directoryOf(db, 5), c.fifth);
    }
}

TEST_F(SongDatabaseFile, EntryCutOffAtTheEndIsNotTaken)
{
    const std::string dir = song("song", "a song\n");
    const std::uint32_t id = idOf(dir);
    std::vector<std::uint8_t> bytes = songDbHeader();
    // The last tag has neither its closing quote nor its ">", so its id must not be found, while
    // the complete entry before it still is.
    const std::vector<std::uint8_t> cut =
        utf16le(ascii("<5 dir=\"/five\" " + kZeros + "><" + std::to_string(id) + " dir=\"/cut"));
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    writeFile(bytes);
    SongDatabase db(fileSystem(), dbPath);
    EXPECT_EQ(directoryOf(db, id), "<none>");
    EXPECT_EQ(directoryOf(db, 5), "/five");
}

// Values 0 to 3 are guitar and 4 to 7 bass, from very easy to hard. Ratings at 8 and 9 are not
// listed, an instrument without a positive score gets no heading, and with no score at all the
// text is empty.
TEST(HighscoreText, ListsEachInstrumentsScoresAboveZero)
{
    const struct {
        std::array<std::int32_t, 10> values;
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0, 0, 0, 0, 0, 0, 0, 0, 5, 9}, ""},
        {{0, 1234}, "Highscores:\n\nGuitar:\nEasy: 1234"},
        {{0, 0, 0, 0, 10, 0, 0, 40}, "Highscores:\n\nBass:\nVery easy: 10\nHard: 40"},
        {{1, 2, 3, 4, 5, 6, 7, 8},
         "Highscores:\n\nGuitar:\nVery easy: 1\nEasy: 2\nMedium: 3\nHard: 4"
         "\nBass:\nVery easy: 5\nEasy: 6\nMedium: 7\nHard: 8"},
        {{-5, 0, 0, 0, 0, 0, 3}, "Highscores:\n\nBass:\nMedium: 3"},
    };
    for (const auto& c : cases) {
        std::int32_t values[kSongValueCount];
        std::copy(c.values.begin(), c.values.end(), values);
        EXPECT_EQ(highscoreText(values), c.text);
    }
}

TEST_F(SongDatabaseFile, ShowSongInfoFillsTheRatingBoxesAndTheHighscoreText)
{
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    // Item 0 is "no rating" and item n is the rating n, so a stored rating can serve directly as
    // the index to select. Starting at 1 makes a later change to 0 visible.
    auto ratingBox = [gui]() {
        irr::gui::IGUIComboBox* box = gui->addComboBox(irr::core::rect<irr::s32>(0, 0, 100, 20));
        box->addItem(L"no rating");
        for (int i = 1; i <= 10; ++i)
            box->addItem(std::to_wstring(i).c_str());
        box->setSelected(1);
        return box;
    };
    irr::gui::IGUIComboBox* songRating = ratingBox();
    irr::gui::IGUIComboBox* gamePlayRating = ratingBox();
    irr::gui::IGUIStaticText* info =
        gui->addStaticText(L"before", irr::core::rect<irr::s32>(0, 0, 100, 100));

    SongDatabase db(fileSystem(), dbPath);
    const std::string dir = song("song", "a song\n");
    db.showSongInfo(gamePlayRating, info, dir, songRating);
    EXPECT_EQ(std::wstring(info->getText()), L"before") << "no entry: nothing changes";
    EXPECT_EQ(songRating->getSelected(), 1);

    db.registerSong(dir);
    // Different ratings, 0 for the song and 10 for the game play, would reveal the two boxes being
    // mixed up.
    db.updateEntry(dir, 8, 0);
    db.updateEntry(dir, 9, 10);
    db.updateEntry(dir, 1, 300);
    db.showSongInfo(gamePlayRating, info, dir, songRating);
    EXPECT_EQ(songRating->getSelected(), 0);
    EXPECT_EQ(gamePlayRating->getSelected(), 10);
    EXPECT_EQ(std::wstring(info->getText()), L"Highscores:\n\nGuitar:\nEasy: 300");

    // Without a notes.mid there is no id to look up, and the text of the song shown before stays.
    db.showSongInfo(gamePlayRating, info, root + "/no song", songRating);
    EXPECT_EQ(std::wstring(info->getText()), L"Highscores:\n\nGuitar:\nEasy: 300");
}

} // namespace
} // namespace fbz
