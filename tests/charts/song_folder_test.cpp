// Song folders as players bring them: song.ini, the chart file a folder plays, its stems, why
// a song cannot be played, the id of a notes.chart, and the songs of Debian's two song packs.
#include "charts/chart.h"
#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "midi_fixture.h"
#include "persistence/song_id.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace fbz
{
namespace
{

using test::TempDir;

// Passes the bytes with their explicit length, so the parser is told where the text ends and an
// empty string arrives as size 0.
SongInfo iniOf(const std::string& text)
{
    return parseSongIni(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(SongIni, ReadsTheFactsOfTheSongSection)
{
    // Three rules sit in this text: keys match in either case (ARTIST), spaces around the equals
    // sign and after the value are dropped, and keys of a later section do not overwrite those of
    // [song], so "not this" must not become the name.
    const SongInfo info = iniOf("[song]\nname = Chaos God\nARTIST=  Muldjord \nalbum = Live\n"
                                "year = 2008\ngenre = Metal\nfrets = Old\ncharter = New\n"
                                "song_length = 215000\ndelay = 120\npreview_start_time = 45000\n"
                                "[other]\nname = not this\n");
    EXPECT_TRUE(info.read);
    EXPECT_STREQ(info.name, "Chaos God");
    EXPECT_STREQ(info.artist, "Muldjord");
    EXPECT_STREQ(info.album, "Live");
    EXPECT_STREQ(info.year, "2008");
    EXPECT_STREQ(info.genre, "Metal");
    // Both frets and charter are given, and charter wins. Frets counts only when charter is
    // absent, as TextForms checks.
    EXPECT_STREQ(info.charter, "New");
    EXPECT_EQ(info.songLengthMs, 215000);
    EXPECT_EQ(info.delayMs, 120);
    EXPECT_EQ(info.previewStartMs, 45000);
}

TEST(SongIni, TextForms)
{
    // Each row changes one property of the text and checks only the title. The lone byte E9 is not
    // valid UTF-8, so the value is taken as Latin-1 and comes out as the two bytes C3 A9; valid
    // UTF-8 passes through unchanged.
    const struct {
        const char* name;
        std::string text;
        const char* title; // UTF-8
    } cases[] = {
        {"capital section, CR LF and a byte-order mark", "\xEF\xBB\xBF[Song]\r\nName = A\r\n", "A"},
        {"UTF-8", "[song]\nname = Caf\xC3\xA9 \xE6\x97\xA5\n", "Caf\xC3\xA9 \xE6\x97\xA5"},
        {"Latin-1", "[song]\nname = Caf\xE9\n", "Caf\xC3\xA9"},
        {"no section", "name = Lost\n", ""},
        {"frets alone names the charter", "[song]\nfrets = Old\n", ""},
        {"an equals sign in the value", "[song]\nname = a = b\n", "a = b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(iniOf(c.text).name, c.title);
    }
    // The same text gave an empty title in the table above; here its value must land in the
    // charter field.
    EXPECT_STREQ(iniOf("[song]\nfrets = Old\n").charter, "Old");
    // A value that is not a number leaves the field at 0 instead of failing the whole file.
    EXPECT_EQ(iniOf("[song]\ndelay = soon\nsong_length = -5\n").delayMs, 0);
    // 99999999999 does not fit 32 bits. It has to stop at 2147483647, because wrapping round would
    // give an arbitrary length.
    EXPECT_EQ(iniOf("[song]\nsong_length = 99999999999\n").songLengthMs, INT32_MAX);
    // The read flag tells an empty file from one that merely lacks some keys.
    EXPECT_FALSE(iniOf("").read);
}

TEST(SongIni, ALongValueIsCutOnACharacterBoundary)
{
    // Two-byte characters make the cut fall inside a character if the code counts bytes alone.
    std::string title;
    for (int i = 0; i < 100; ++i)
        title += "\xC3\xA9"; // 200 bytes
    const SongInfo info = iniOf("[song]\nname = " + title + "\n");
    const std::string kept = info.name;
    // The field size is 128, which leaves 127 bytes before the terminator. Byte 127 would be the
    // first half of the 64th character, so that half is dropped too and 126 bytes stay.
    EXPECT_EQ(kept.size(), kSongInfoTextSize - 2) << "126 bytes: 63 whole characters";
    EXPECT_EQ(wideFromUtf8(info.name), std::wstring(63, L'\u00e9'));
}

TEST(SongIni, WideText)
{
    // One sequence each of one, two, three and four bytes. The expected text is a wide literal, so
    // the comparison holds whether wchar_t has 16 bits (a surrogate pair for the last one) or 32.
    EXPECT_EQ(wideFromUtf8("a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x8E\xB8"), L"a\u00e9\u65e5\U0001F3B8");
    // The literal is split because a hex escape takes every hex digit that follows: written
    // together, the b would become part of the escape. The bad byte turns into one replacement
    // character and reading resumes at the b.
    EXPECT_EQ(wideFromUtf8("a\xFF"
                           "b"),
              L"a\uFFFDb");
    // Each of the two stranded bytes gives its own replacement character, so the result has two
    // and not one for the whole sequence.
    EXPECT_EQ(wideFromUtf8("\xE6\x97"), L"\uFFFD\uFFFD") << "a cut sequence";
}

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// adds files step by step; later checks in a test depend on the files touched earlier in it.
class SongFolder : public ::testing::Test
{
  protected:
    // The default content of one byte is enough where only the presence of a file matters. Tests
    // call it again with the same name to replace what a chart holds.
    std::string touch(const std::string& name, const std::string& content = "x")
    {
        const std::string path = dir.file(name);
        test::writeBytes(path, std::vector<std::uint8_t>(content.begin(), content.end()));
        return path;
    }

    // Loads the chart from disk anew on each call, so it sees the files as they are now. The scan
    // has to come before the question, which relies on the availability it fills in. The returned
    // text is used after the local chart is gone and therefore must not point into it; null means
    // the song can be played.
    const char* why()
    {
        Chart chart(chartPathOf(dir.path()), log.stream());
        scanAvailability(chart);
        return whySongCannotPlay(dir.path(), chart);
    }

    TempDir dir;
    test::CapturedLog log;
};

TEST_F(SongFolder, TheChartIsNotesMidOrElseNotesChart)
{
    EXPECT_EQ(chartPathOf(dir.path()), "");
    EXPECT_FALSE(holdsChart(dir.path()));
    touch("notes.chart");
    EXPECT_EQ(chartPathOf(dir.path()), dir.file("notes.chart"));
    // The notes.chart is still there, so this shows precedence and not just a second accepted
    // name.
    touch("notes.mid");
    EXPECT_EQ(chartPathOf(dir.path()), dir.file("notes.mid"));
    // Built in a subfolder because the outer folder already holds real charts, which would hide
    // the result.
    std::filesystem::create_directory(dir.file("sub"));
    std::filesystem::create_directory(dir.file("sub/notes.mid"));
    EXPECT_FALSE(holdsChart(dir.file("sub"))) << "a folder named notes.mid is no chart";
}

TEST_F(SongFolder, StemsAreOggOrOpusAndTheBassTakesRhythmOrBass)
{
    EXPECT_EQ(stemPathOf(dir.path(), kGuitarStem), "");
    touch("guitar.opus");
    EXPECT_EQ(stemPathOf(dir.path(), kGuitarStem), dir.file("guitar.opus"));
    // The opus file stays beside it: with both present, ogg is taken.
    touch("guitar.ogg");
    EXPECT_EQ(stemPathOf(dir.path(), kGuitarStem), dir.file("guitar.ogg"));
    EXPECT_EQ(bassStemPathOf(dir.path()), "");
    touch("bass.ogg");
    EXPECT_EQ(bassStemPathOf(dir.path()), dir.file("bass.ogg"));
    // Here bass.ogg is present as well. The name decides before the extension, so rhythm.opus wins
    // although ogg is preferred within one name.
    touch("rhythm.opus");
    EXPECT_EQ(bassStemPathOf(dir.path()), dir.file("rhythm.opus"));
}

// The reasons are tested in their order: an unreadable chart first, then a missing guitar part,
// then missing audio. Each step repairs one cause and leaves the next one standing.
TEST_F(SongFolder, ASongThatCannotBePlayedSaysWhy)
{
    touch("notes.mid", "not a MIDI file");
    EXPECT_STREQ(why(), "notes.mid could not be read");
    // A well-formed file whose only note, 40, is not a guitar note, so reading succeeds and the
    // second reason shows.
    test::TrackBuilder drums;
    drums.note(0, 10, 40).endOfTrack(20);
    test::writeBytes(dir.file("notes.mid"), test::midiFile(480, {test::tempoTrack120(), drums}));
    EXPECT_STREQ(why(), "No guitar part in this chart");
    test::TrackBuilder guitar;
    guitar.note(0, 10, 60).endOfTrack(20);
    test::writeBytes(dir.file("notes.mid"), test::midiFile(480, {test::tempoTrack120(), guitar}));
    EXPECT_STREQ(why(), "No audio files");
    // One stem is enough, and it need not be the guitar's.
    touch("drums.opus");
    EXPECT_EQ(why(), nullptr);

    // While notes.mid exists it is the chart the folder plays, so it has to go before notes.chart
    // can be judged. The drums stem stays, which keeps the audio reason out of the checks below.
    std::filesystem::remove(dir.file("notes.mid"));
    touch("notes.chart", "");
    EXPECT_STREQ(why(), "notes.chart could not be read");
    touch("notes.chart", "[EasySingle]\n{\n0 = N 7 0\n}\n");
    EXPECT_STREQ(why(), "No guitar part in this chart") << "open notes are not played";
    // One fretted note suffices, even with no [Song] or [SyncTrack] section.
    touch("notes.chart", "[EasySingle]\n{\n0 = N 2 0\n}\n");
    EXPECT_EQ(why(), nullptr);
}

TEST_F(SongFolder, ANotesChartsIdCountsEveryByte)
{
    // Two charts of one size and one first line: a notes.mid's rule would make them one song.
    TempDir other;
    // Both files are 30 bytes long and differ only in the resolution, 192 against 480.
    touch("notes.chart", "[Song]\n{\n  Resolution = 192\n}\n");
    test::writeBytes(
        other.file("notes.chart"),
        std::vector<std::uint8_t>({'[', 'S', 'o', 'n', 'g', ']', '\n', '{',  '\n', ' ',
                                   ' ', 'R', 'e', 's', 'o', 'l', 'u',  't',  'i',  'o',
                                   'n', ' ', '=', ' ', '4', '8', '0',  '\n', '}',  '\n'}));
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    ASSERT_TRUE(songIdOfDirectory(dir.path(), first));
    ASSERT_TRUE(songIdOfDirectory(other.path(), second));
    EXPECT_NE(first, second);
    // The check value of the standard catalogue (CRC-32/CKSUM without its final inversion).
    touch("check.txt", "123456789");
    std::FILE* file = std::fopen(dir.file("check.txt").c_str(), "rb");
    // The inversion takes the catalogue's final step back, giving 0x89A1897F for the nine digits.
    EXPECT_EQ(computeTextChartSongId(file), ~0x765E7680u);
    std::fclose(file);
    // A notes.mid beside it decides the id.
    touch("notes.mid", "MThd\nrest");
    std::uint32_t withMidi = 0;
    ASSERT_TRUE(songIdOfDirectory(dir.path(), withMidi));
    file = std::fopen(dir.file("notes.mid").c_str(), "r");
    EXPECT_EQ(withMidi, computeSongId(file));
    std::fclose(file);
}

// Debian's song packs, installed for the tests by scripts/packages.txt.
const char* const kDebianSongs = "/usr/share/games/fretsonfire/data/songs";

TEST(DebianSongPacks, AllEightSongsLoadWithTheirGuitarLevelsAndTitles)
{
    // The test depends on files outside the source tree, so it is skipped and not failed where
    // they are missing.
    if (!std::filesystem::is_directory(kDebianSongs))
        GTEST_SKIP() << "fretsonfire-songs-sectoid and fretsonfire-songs-muldjord not installed";
    // Title and the guitar difficulties (0 "Very Easy" ... 3 "Hard") each song has.
    const std::map<std::string, std::pair<std::string, std::vector<bool>>> songs = {
        {"muldjord/armygeddon", {"Armygeddon", {true, true, true, true}}},
        {"muldjord/chaos_god", {"Chaos God", {true, true, true, true}}},
        {"muldjord/internal_degeneration", {"Internal Degeneration", {true, true, true, true}}},
        {"muldjord/mutilated_mime", {"Mutilated Mime", {true, true, true, true}}},
        {"sectoid/Escape from chaosland", {"Escape from chaosland", {false, true, true, true}}},
        {"sectoid/Feelings", {"Feelings", {false, false, true, true}}},
        {"sectoid/Metal madness", {"Metal madness", {false, true, true, true}}},
        {"sectoid/War of freedom", {"War of freedom", {false, true, true, true}}},
    };
    for (const auto& [folder, expected] : songs) {
        SCOPED_TRACE(folder);
        const std::string directory = std::string(kDebianSongs) + "/" + folder;
        test::CapturedLog log;
        Chart chart(chartPathOf(directory), log.stream());
        // The log must stay empty, so a single skipped line in a real song fails the test.
        EXPECT_EQ(log.text(), "");
        // The comma operator runs the scan to its end before the same chart is handed on as the
        // argument.
        EXPECT_EQ(whySongCannotPlay(directory, (scanAvailability(chart), chart)), nullptr);
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty)
            EXPECT_EQ(chart.available[0][difficulty], expected.second[difficulty]) << difficulty;
        // A second chart is loaded so the notes are built from a fresh object, not from the one
        // scanned above.
        Chart built(chartPathOf(directory), log.stream());
        // Difficulty 3 is the one level that all eight songs have, as the last flag in each row
        // shows.
        buildNotes(built, 3);
        EXPECT_GT(built.notes[0].size(), 100u) << "Hard has a whole song of notes";
        EXPECT_FALSE(built.tempoMap.empty());
        const SongInfo info = readSongIni(directory);
        EXPECT_TRUE(info.read);
        EXPECT_EQ(std::string(info.name), expected.first);
        EXPECT_NE(stemPathOf(directory, kSongStem), "");
    }
}

} // namespace
} // namespace fbz
