// The chart inspector as chart authors run it: its JSON, its exit status and its error lines.
#include "midi_fixture.h"
#include "persistence/song_id.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>

namespace fbz
{
namespace
{

using test::TempDir;
using test::TrackBuilder;

// status is the exit code, or -1 when the pipe could not be opened or the command did not exit
// normally.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

class Fbzchart : public ::testing::Test
{
  protected:
    // Runs the tool through a shell, which splits `arguments` into words, so a path that needs
    // quoting must arrive quoted. popen hands over standard output alone; standard error goes to a
    // file in the test's folder and is read after pclose has waited for the tool to end.
    RunResult run(const std::string& arguments)
    {
        const char* binaryDir = std::getenv("FBZ_BINARY_DIR");
        const std::string tool =
            std::string(binaryDir ? binaryDir : ".") + "/tools/fbzchart/fbzchart";
        const std::string errFile = dir.file("stderr.txt");
        const std::string command = tool + " " + arguments + " 2>" + errFile;
        RunResult result;
        std::FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[4096];
        std::size_t got;
        // Reading up to the end of the stream before pclose keeps the tool from blocking on a full
        // pipe.
        while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            result.out.append(buffer, got);
        const int status = pclose(pipe);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const std::vector<std::uint8_t> err = test::readBytes(errFile);
        result.err.assign(err.begin(), err.end());
        return result;
    }

    // At 480 ticks per beat and 120 beats per minute a second has 960 ticks, so the guitar notes
    // start at 1/6 and 1/2 second. Guitar 60 and 62 fall in difficulty 0, bass 100 in difficulty
    // 3.
    std::string writeChart()
    {
        TrackBuilder guitar;
        guitar.note(160, 480, 60).note(480, 960, 62).endOfTrack(1000);
        TrackBuilder bass;
        bass.note(0, 10, 100).endOfTrack(20);
        const std::string path = dir.file("notes.mid");
        test::writeBytes(path, test::midiFile(480, {test::tempoTrack120(), guitar, bass}));
        return path;
    }

    TempDir dir;
};

TEST_F(Fbzchart, PrintsTheChartSummaryWithoutADifficulty)
{
    const std::string path = writeChart();
    std::uint32_t id = 0;
    ASSERT_TRUE(songIdOfDirectory(dir.path(), id));
    const RunResult result = run(path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    // The whole output is compared, line breaks included. The folder has no song.ini and no stems,
    // hence the nulls and the reason in cannotPlay.
    EXPECT_EQ(result.out,
              "{\"format\": \"midi\", \"tracks\": 3, \"ticksPerBeat\": 480, \"songId\": " +
                  std::to_string(id) +
                  ", \"partTracks\": [1, 2], \"available\": [[true, false, false, false], "
                  "[false, false, false, true]],\n \"songIni\": null,\n \"stems\": {\"song\": "
                  "null, \"guitar\": null, \"bass\": null, \"drums\": null},\n \"cannotPlay\": "
                  "\"No audio files\"}\n");
}

TEST_F(Fbzchart, PrintsTempoMapAndNotesOfADifficultyAtFullPrecision)
{
    const RunResult result = run("-d 0 " + writeChart());
    EXPECT_EQ(result.status, 0);
    const std::string out = result.out;
    EXPECT_NE(out.find("\"difficulty\": 0"), std::string::npos);
    EXPECT_NE(out.find("{\"tick\": 0, \"seconds\": 0, \"ticksPerSecond\": 960}"),
              std::string::npos);
    // 160 / 960 printed with 17 significant digits, enough to read back the same double.
    EXPECT_NE(out.find("{\"fret\": 0, \"start\": 0.16666666666666666, \"end\": 0.5, "
                       "\"startTick\": 160, \"endTick\": 480, \"hammerOn\": false, "
                       "\"chordIndex\": 0, \"inChord\": false}"),
              std::string::npos)
        << out;
    // This note starts 320 ticks after the previous one, on another fret, and counts as a
    // hammer-on.
    EXPECT_NE(out.find("\"fret\": 2, \"start\": 0.5, \"end\": 1, \"startTick\": 480, "
                       "\"endTick\": 960, \"hammerOn\": true"),
              std::string::npos);
    EXPECT_NE(out.find("}], null]}\n"), std::string::npos) << "bass has no Very Easy notes";
}

TEST_F(Fbzchart, MalformedFileIsReportedOnStandardErrorAndStillPrinted)
{
    const std::string path = dir.file("broken.mid");
    // The file ends inside the header's length field. The exit status is still 0, so a caller has
    // to look at standard error to learn of the fault; the third line there comes from building
    // the notes for -d.
    test::writeBytes(path, {'M', 'T', 'h', 'd', 0, 0});
    const RunResult result = run("-d 3 " + path);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "No Tracks\nError while trying to parse Midi file " + path +
                              "\nError loading MIDI\n");
    EXPECT_NE(result.out.find("\"tracks\": 0"), std::string::npos);
    EXPECT_NE(result.out.find("\"notes\": [null, null]"), std::string::npos);
}

TEST_F(Fbzchart, HeaderWithoutTracksStillReportsItsDivision)
{
    const std::string path = dir.file("empty.mid");
    test::writeBytes(path, test::headerChunk(0, 96));
    const RunResult result = run(path);
    EXPECT_EQ(result.status, 0);
    // rfind with position 0 can match at the very start and nowhere else, so this tests a prefix.
    EXPECT_EQ(result.out.rfind("{\"format\": \"midi\", \"tracks\": 0, \"ticksPerBeat\": 96, ", 0),
              0u)
        << result.out;
}

TEST_F(Fbzchart, FileThatCannotBeOpenedExitsWithOne)
{
    // The second path exists but is a folder without a chart, which fails like a missing file.
    for (const std::string& path : {dir.file("absent.mid"), dir.path()}) {
        const RunResult result = run(path);
        EXPECT_EQ(result.status, 1) << path;
        EXPECT_EQ(result.out, "");
    }
}

TEST_F(Fbzchart, BadArgumentsExitWithTwo)
{
    const std::string path = writeChart();
    // The cases are no argument, difficulties above and below 0 to 3, one that is no number, -d
    // without a value, an unknown option, two paths, and a difficulty without a path. Each element
    // is a std::string because the braced list needs one common type.
    for (const std::string& arguments :
         {std::string(""), "-d 4 " + path, "-d -1 " + path, "-d x " + path, std::string("-d"),
          "-x " + path, path + " " + path, std::string("-d 1")}) {
        const RunResult result = run(arguments);
        EXPECT_EQ(result.status, 2) << arguments;
        EXPECT_EQ(result.out, "") << arguments;
        EXPECT_NE(result.err.find("usage: fbzchart"), std::string::npos) << arguments;
    }
}

} // namespace
} // namespace fbz

namespace fbz
{
namespace
{

TEST_F(Fbzchart, ReadsASongFolderWithANotesChartItsSongIniAndItsStems)
{
    // One fret-1 note of length 0 at tick 0. The text gives no resolution, and the expected
    // ticksPerBeat is 192.
    const std::string chart = "[EasySingle]\n{\n0 = N 1 0\n}\n";
    test::writeBytes(dir.file("notes.chart"),
                     std::vector<std::uint8_t>(chart.begin(), chart.end()));
    const std::string ini = "[song]\nname = Say \"Hi\"\nartist = Band\nsong_length = 61000\n";
    test::writeBytes(dir.file("song.ini"), std::vector<std::uint8_t>(ini.begin(), ini.end()));
    // One byte of content is enough: the stems are reported by file name, and these are not
    // playable audio.
    test::writeBytes(dir.file("song.opus"), {'x'});
    test::writeBytes(dir.file("bass.ogg"), {'x'});
    const RunResult result = run("-d 0 '" + dir.path() + "'");
    EXPECT_EQ(result.status, 0) << result.err;
    const std::string& out = result.out;
    EXPECT_EQ(out.rfind("{\"format\": \"chart\", \"tracks\": 0, \"ticksPerBeat\": 192, ", 0), 0u)
        << out;
    EXPECT_NE(out.find("\"songIni\": {\"name\": \"Say \\\"Hi\\\"\", \"artist\": \"Band\", "),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"songLength\": 61000"), std::string::npos);
    EXPECT_NE(out.find("\"stems\": {\"song\": \"song.opus\", \"guitar\": null, \"bass\": "
                       "\"bass.ogg\", \"drums\": null}"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("\"cannotPlay\": null"), std::string::npos);
    EXPECT_NE(out.find("{\"fret\": 1, \"start\": 0, "), std::string::npos) << out;
}

// The folder has no audio either, so the expected text shows that a missing guitar part is named
// ahead of missing stems. Note 40 does not count as a guitar part.
TEST_F(Fbzchart, SaysWhyASongCannotBePlayed)
{
    test::TrackBuilder drums;
    drums.note(0, 10, 40).endOfTrack(20);
    test::writeBytes(dir.file("notes.mid"), test::midiFile(480, {test::tempoTrack120(), drums}));
    const RunResult result = run(dir.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_NE(result.out.find("\"cannotPlay\": \"No guitar part in this chart\""),
              std::string::npos)
        << result.out;
}

} // namespace
} // namespace fbz
