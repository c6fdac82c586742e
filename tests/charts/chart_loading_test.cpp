// Reading notes.mid into tracks: faults, truncation, running status and availability.
#include "charts/chart.h"
#include "midi_fixture.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::CapturedLog;
using test::TempDir;
using test::TrackBuilder;

const char kParseError[] = "Error while trying to parse Midi file ";

// GoogleTest makes a new fixture for each test, so each starts with its own folder and an empty
// log; the exact comparisons of log.text() rely on that.
class ChartLoading : public ::testing::Test
{
  protected:
    std::string write(const std::vector<std::uint8_t>& bytes)
    {
        const std::string path = dir.file("notes.mid");
        test::writeBytes(path, bytes);
        return path;
    }

    TempDir dir;
    CapturedLog log;
};

TEST_F(ChartLoading, ReadsEveryTrackOfAWellFormedFile)
{
    TrackBuilder guitar;
    guitar.note(0, 100, 60).endOfTrack(200);
    TrackBuilder bass;
    bass.note(0, 100, 72).endOfTrack(200);
    Chart chart(write(test::midiFile(480, {test::tempoTrack120(), guitar, bass})), log.stream());

    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(chart.tracks.size(), 3u);
    EXPECT_EQ(chart.division, 480);
    // Note-on, note-off and End of Track: the closing meta event is kept as an event too.
    ASSERT_EQ(chart.tracks[1].size(), 3u);
    EXPECT_EQ(chart.tracks[1][1].tick, 100u);
    EXPECT_EQ(chart.tracks[1][1].status, 0x80);
    EXPECT_EQ(chart.tracks[1][1].data1, 60);
    EXPECT_EQ(chart.tracks[0][0].tempoValue, 3840);
}

TEST_F(ChartLoading, MissingFileLeavesAnEmptyUsableChart)
{
    Chart chart(dir.file("absent.mid"), log.stream());
    EXPECT_TRUE(chart.tracks.empty());
    EXPECT_EQ(log.text(), "No Tracks\n" + std::string(kParseError) + dir.file("absent.mid") + "\n");

    buildNotes(chart, 0);
    EXPECT_TRUE(chart.notes[0].empty());
    EXPECT_EQ(chart.lastIndex[0], -1);
    // Searched for instead of compared whole, since the log still holds the two lines from
    // loading.
    EXPECT_NE(log.text().find("Error loading MIDI\n"), std::string::npos);
    EXPECT_EQ(nextNoteTick(chart, 2), kNoMoreNotes);
}

TEST_F(ChartLoading, HeaderWithoutTracksIsReportedAsNoTracks)
{
    // The header names zero tracks, so no track is missing against its count, yet the empty result
    // is still logged as an error.
    const std::string path = write(test::headerChunk(0, 480));
    Chart chart(path, log.stream());
    EXPECT_TRUE(chart.tracks.empty());
    EXPECT_EQ(log.text(), "No Tracks\n" + std::string(kParseError) + path + "\n");
    // The header was read: its division still counts.
    EXPECT_EQ(chart.division, 480);
    buildNotes(chart, 0);
    EXPECT_EQ(chart.ticksPerBeat, 480);
}

TEST_F(ChartLoading, UnusableDivisionIsAParseErrorWithoutTracks)
{
    // Both tracks are well formed and match the header's count, which leaves the division as the
    // one fault. The expected log has the parse error but no "No Tracks" line.
    for (std::uint16_t division : {0x0000, 0xE728 /* SMPTE 25 fps, 40 ticks */}) {
        SCOPED_TRACE(division);
        std::vector<std::uint8_t> bytes = test::headerChunk(2, division);
        const std::vector<std::uint8_t> track = test::trackChunk(test::tempoTrack120());
        bytes.insert(bytes.end(), track.begin(), track.end());
        bytes.insert(bytes.end(), track.begin(), track.end());
        // A log of its own per round, because text() returns everything written since the log was
        // made.
        CapturedLog divisionLog;
        const std::string path = write(bytes);
        Chart chart(path, divisionLog.stream());
        EXPECT_TRUE(chart.tracks.empty());
        EXPECT_EQ(divisionLog.text(), kParseError + path + "\n");
        buildNotes(chart, 0);
        EXPECT_TRUE(chart.tempoMap.empty());
    }
}

TEST_F(ChartLoading, OneTrackFileOfTempoOnlyHasNoNotes)
{
    Chart chart(write(test::midiFile(480, {test::tempoTrack120()})), log.stream());
    ASSERT_EQ(chart.tracks.size(), 2u) << "a single track is held as tempo map and part";
    EXPECT_TRUE(chart.tracks[1].size() == 1u && isMetaEvent(chart.tracks[1][0]))
        << "only its End of Track is left for the part";
    buildNotes(chart, 0);
    EXPECT_EQ(log.text(), "");
    EXPECT_TRUE(chart.notes[0].empty());
    EXPECT_TRUE(chart.notes[1].empty());
}

// Three events here carry no status byte and must take 0x90 from the note-on at tick 0, even past
// the meta and sysex events in between. A velocity of 0 ends a note, so 60 lasts from tick 0 to 30
// and 61 from 10 to 50.
TEST_F(ChartLoading, RunningStatusHoldsAcrossMetaAndSysexEvents)
{
    TrackBuilder guitar;
    guitar.noteOn(0, 60)
        .event(10, {61, 100})                      // running status note-on
        .event(20, {0xFF, 0x01, 0x02, 'h', 'i'})   // text meta event
        .event(30, {60, 0})                        // still note-on, velocity 0
        .event(40, {0xF0, 0x03, 0x43, 0x12, 0xF7}) // sysex
        .event(50, {61, 0})
        .endOfTrack(60);
    Chart chart(write(test::midiFile(480, {test::tempoTrack120(), guitar})), log.stream());
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(chart.tracks.size(), 2u);
    ASSERT_EQ(chart.tracks[1].size(), 7u);
    EXPECT_EQ(chart.tracks[1][3].status, 0x90);
    EXPECT_EQ(chart.tracks[1][3].data1, 60);
    // For a sysex event data1 stays 0; the payload's 0x43 is not taken as a note number.
    EXPECT_EQ(chart.tracks[1][4].status, 0xF0);
    EXPECT_EQ(chart.tracks[1][4].data1, 0);

    buildNotes(chart, 0);
    ASSERT_EQ(chart.notes[0].size(), 2u);
    EXPECT_EQ(chart.notes[0][0].endTick, 30u);
    EXPECT_EQ(chart.notes[0][1].endTick, 50u);
}

TEST_F(ChartLoading, RunningStatusWithoutAnyStatusIsAFaultOfTheTrack)
{
    TrackBuilder broken;
    // 60 is a data byte, its top bit clear, and nothing before it in this track has set a status
    // to reuse.
    broken.event(0, {60, 100}).endOfTrack(10);
    TrackBuilder bass;
    bass.note(0, 10, 60).endOfTrack(20);
    const std::string path = write(test::midiFile(480, {test::tempoTrack120(), broken, bass}));
    Chart chart(path, log.stream());
    EXPECT_EQ(log.text(), kParseError + path + "\n");
    ASSERT_EQ(chart.tracks.size(), 2u); // reading stops at the faulty track
    // The faulty track keeps an empty place, while the bass after it is absent: two entries, not
    // three.
    EXPECT_TRUE(chart.tracks[1].empty());
}

TEST_F(ChartLoading, TrackCutOffByTheFileEndKeepsItsCompleteEvents)
{
    TrackBuilder guitar;
    guitar.note(0, 100, 60).noteOn(200, 61);
    std::vector<std::uint8_t> bytes = test::midiFile(480, {test::tempoTrack120(), guitar});
    bytes.resize(bytes.size() - 1); // cuts the last note-on in its middle
    const std::string path = write(bytes);
    Chart chart(path, log.stream());
    EXPECT_EQ(log.text(), kParseError + path + "\n");
    ASSERT_EQ(chart.tracks.size(), 2u);
    // The note-on at 0 and the note-off at 100 survive; the event at 200 has lost its velocity
    // byte and is dropped whole.
    EXPECT_EQ(chart.tracks[1].size(), 2u);
}

TEST_F(ChartLoading, ChunkLengthPastTheFileEndIsReadWhenEndOfTrackIsReached)
{
    TrackBuilder guitar;
    guitar.note(0, 100, 60).endOfTrack(200);
    std::vector<std::uint8_t> bytes = test::midiFile(480, {test::tempoTrack120(), guitar});
    // The last chunk's length field sits 4 bytes after its "MTrk".
    const std::size_t lengthAt = bytes.size() - guitar.data().size() - 4;
    // This is the highest byte of the big-endian length: 12 bytes become 0x7F00000C, far past the
    // file's end, while the events and their End of Track stay intact.
    bytes[lengthAt] = 0x7F;
    const std::string path = write(bytes);
    Chart chart(path, log.stream());
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(chart.tracks.size(), 2u);
    EXPECT_EQ(chart.tracks[1].size(), 3u);
}

TEST_F(ChartLoading, FewerTracksThanTheHeaderNamesIsAParseError)
{
    std::vector<std::uint8_t> bytes = test::midiFile(480, {test::tempoTrack120()});
    // After 8 bytes of chunk head and 2 of format, bytes 10 and 11 hold the track count, high byte
    // first.
    bytes[11] = 3; // the header names three tracks
    const std::string path = write(bytes);
    Chart chart(path, log.stream());
    EXPECT_EQ(log.text(), kParseError + path + "\n");
    EXPECT_EQ(chart.tracks.size(), 2u) << "the one track read, as tempo map and part";
}

TEST_F(ChartLoading, UnknownChunksAreSkipped)
{
    TrackBuilder guitar;
    guitar.note(0, 100, 60).endOfTrack(200);
    // The header counts two tracks; the unknown chunk between them must not use up one of these,
    // or the guitar would go unread.
    std::vector<std::uint8_t> bytes = test::headerChunk(2, 480);
    const std::vector<std::uint8_t> tempo = test::trackChunk(test::tempoTrack120());
    const std::vector<std::uint8_t> unknown = {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3};
    const std::vector<std::uint8_t> notes = test::trackChunk(guitar);
    for (const auto* chunk : {&tempo, &unknown, &notes})
        bytes.insert(bytes.end(), chunk->begin(), chunk->end());
    Chart chart(write(bytes), log.stream());
    EXPECT_EQ(log.text(), "");
    ASSERT_EQ(chart.tracks.size(), 2u);
    EXPECT_EQ(chart.tracks[1].size(), 3u);
}

// Each raw event adds 0x0FFFFFFF = 268,435,455 ticks. Sixteen of them reach 4,294,967,280, which
// is 15 below the largest 32-bit value; the seventeenth would pass it. So 17 events remain: the
// first note-on and sixteen more. raw() writes the deltas because event() takes absolute 32-bit
// ticks.
TEST_F(ChartLoading, TicksPastThirtyTwoBitsAreAFaultOfTheTrack)
{
    TrackBuilder guitar;
    guitar.noteOn(0, 60);
    for (int i = 0; i < 20; ++i)
        guitar.raw({0xFF, 0xFF, 0xFF, 0x7F, 0x80, 60, 0}); // 0x0FFFFFFF ticks later
    const std::string path = write(test::midiFile(480, {test::tempoTrack120(), guitar}));
    Chart chart(path, log.stream());
    EXPECT_EQ(log.text(), kParseError + path + "\n");
    ASSERT_EQ(chart.tracks.size(), 2u);
    EXPECT_EQ(chart.tracks[1].size(), 17u);
    EXPECT_EQ(chart.tracks[1].back().tick, 16u * 0x0FFFFFFFu);
}

TEST_F(ChartLoading, AvailabilityFollowsTheNoteRangesOfEachPart)
{
    TrackBuilder guitar;
    // 64 makes difficulty 0 available and 84 makes 2; 65 adds none.
    guitar.note(0, 10, 64).note(20, 30, 84).note(40, 50, 65).endOfTrack(60);
    TrackBuilder bass;
    // The text event's single byte is 72, which must not be read as a note: the bass has
    // difficulty 0 and no other.
    bass.note(0, 10, 60).note(20, 30, 62).event(40, {0xFF, 0x01, 0x01, 72}).endOfTrack(50);
    Chart chart(write(test::midiFile(480, {test::tempoTrack120(), guitar, bass})), log.stream());
    scanAvailability(chart);
    const bool expected[2][4] = {{true, false, true, false}, {true, false, false, false}};
    for (int instrument = 0; instrument < 2; ++instrument) {
        for (int difficulty = 0; difficulty < 4; ++difficulty) {
            EXPECT_EQ(chart.available[instrument][difficulty], expected[instrument][difficulty])
                << instrument << "/" << difficulty;
        }
    }
}

// The value is 1,920,000,000 / microseconds, cut to a whole number: 600000 gives 3200, and
// 16777215, the largest 24-bit tempo, gives 114.4 and so 114. Quotients above 65535 are held
// there, and 0 is treated as 1 instead of dividing by zero.
TEST(TempoValue, IsBeatsPerMinuteTimes32TruncatedAndClamped)
{
    const struct {
        std::uint32_t microseconds;
        std::uint16_t value;
    } cases[] = {
        {500000, 3840},              // 120 beats per minute
        {600000, 3200},              // 100
        {1000000, 1920},             // 60
        {16777215, 114},             // the slowest tempo a file can hold
        {29298, 65533},              // 65533.5 truncated
        {29297, 65535},              // 65535.8 truncated
        {29296, 65535},              // just past 16 bits: clamped
        {1, 65535},      {0, 65535}, // counts as 1
    };
    for (const auto& c : cases)
        EXPECT_EQ(tempoValueFromMicroseconds(c.microseconds), c.value) << c.microseconds;
}

} // namespace
} // namespace fbz
