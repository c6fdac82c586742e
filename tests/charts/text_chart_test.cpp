// notes.chart files made in code, each compared with the notes.mid of the same notes.
#include "chart_forms.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::builtChart;
using test::CapturedLog;
using test::expectSameNotes;
using test::Held;
using test::TempoAt;
using test::trackOf;

// Must equal the Resolution line in kSong: the MIDI files for comparison are made with this value,
// and only then do equal ticks mean equal times.
constexpr std::uint16_t kResolution = 192;
constexpr std::uint32_t k120 = 500000; // microseconds per beat: 120000 in a .chart
// A .chart gives thousandths of a beat per minute: 240000 is 240 beats, and 60000000 / 240 =
// 250000 microseconds.
constexpr std::uint32_t k240 = 250000;
// 150000 in a .chart: 60000000 / 150 = 400000.
constexpr std::uint32_t k150 = 400000;

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

const std::string kSong = "[Song]\n{\n  Name = \"Test\"\n  Offset = 0\n  Resolution = 192\n}\n";
const std::string kSync120 = "[SyncTrack]\n{\n  0 = TS 4\n  0 = B 120000\n}\n";

// One text and the notes it must yield. A Held is tick, length and MIDI note number, where the
// number is 60 + 12 * difficulty + fret: fret 3 at difficulty 2 is 60 + 24 + 3 = 87.
struct TextChartCase {
    const char* name;
    std::string text;
    // Tick and microseconds per beat. Left empty, the MIDI file has no tempo event, and MIDI's own
    // default of 120 beats per minute applies.
    std::vector<TempoAt> tempos;
    std::vector<Held> guitar; // MIDI note numbers of the equivalent notes.mid
    std::vector<Held> bass;
    int difficulty;
};

TEST(TextChart, GivesTheNotesOfTheEquivalentMidiFile)
{
    // In the chord row the gaps lie on both sides of T: 64 after the opening chord and 60 from 600
    // to 660, against 108 and 300 in between. In the tempo row the sustain from 500 runs to 1100
    // and so crosses the change at 1000, which means its end must be timed with both tempos.
    const TextChartCase cases[] = {
        {"single notes and sustains",
         kSong + kSync120 +
             "[EasySingle]\n{\n  0 = N 0 0\n  192 = N 1 96\n  256 = N 2 0\n  768 = N 4 384\n}\n",
         {{0, k120}},
         {{0, 0, 60}, {192, 96, 61}, {256, 0, 62}, {768, 384, 64}},
         {},
         0},
        {"chords and the natural hammer-on rule (T = 64)",
         kSong + kSync120 +
             "[ExpertSingle]\n{\n  0 = N 0 0\n  0 = N 2 0\n  64 = N 1 0\n  65 = N 3 0\n"
             "  192 = N 3 0\n  300 = N 0 0\n  300 = N 4 0\n  600 = N 2 0\n  660 = N 1 0\n}\n",
         {{0, k120}},
         {{0, 0, 96},
          {0, 0, 98},
          {64, 0, 97},
          {65, 0, 99},
          {192, 0, 99},
          {300, 0, 96},
          {300, 0, 100},
          {600, 0, 98},
          {660, 0, 97}},
         {},
         3},
        {"tempo changes",
         kSong + "[SyncTrack]\n{\n  0 = B 120000\n  384 = B 240000\n  400 = A 0\n"
                 "  1000 = B 150000\n}\n"
                 "[MediumSingle]\n{\n  0 = N 0 0\n  500 = N 1 600\n  1200 = N 2 0\n}\n",
         {{0, k120}, {384, k240}, {1000, k150}},
         {{0, 0, 72}, {500, 600, 73}, {1200, 0, 74}},
         {},
         1},
        {"bass only",
         kSong + kSync120 + "[HardDoubleBass]\n{\n  0 = N 0 0\n  480 = N 3 96\n}\n",
         {{0, k120}},
         {},
         {{0, 0, 84}, {480, 96, 87}},
         2},
        {"CR LF and a byte-order mark",
         "\xEF\xBB\xBF[Song]\r\n{\r\n  Resolution = 192\r\n}\r\n[SyncTrack]\r\n{\r\n"
         "  0 = B 120000\r\n}\r\n[EasySingle]\r\n{\r\n  0 = N 0 0\r\n  100 = N 1 50\r\n}\r\n",
         {{0, k120}},
         {{0, 0, 60}, {100, 50, 61}},
         {},
         0},
        {"open notes, phrases and events are not played",
         kSong + kSync120 +
             "[EasySingle]\n{\n  0 = N 0 0\n  0 = S 2 192\n  96 = N 7 0\n  192 = E solo\n"
             "  192 = N 1 0\n}\n[Events]\n{\n  0 = E \"section Intro\"\n}\n"
             "[ExpertDrums]\n{\n  0 = N 0 0\n}\n",
         {{0, k120}},
         {{0, 0, 60}, {192, 0, 61}},
         {},
         0},
        {"no resolution line: 192",
         std::string("[SyncTrack]\n{\n  0 = B 120000\n}\n[EasySingle]\n{\n  0 = N 0 0\n"
                     "  50 = N 1 0\n}\n"),
         {{0, k120}},
         {{0, 0, 60}, {50, 0, 61}},
         {},
         0},
        {"no tempo: 120 beats per minute",
         kSong + "[EasySingle]\n{\n  0 = N 0 0\n  384 = N 1 0\n}\n",
         {},
         {{0, 0, 60}, {384, 0, 61}},
         {},
         0},
    };
    for (const TextChartCase& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        const Chart chart = builtChart(bytesOf(c.text), c.difficulty, log.stream(), "notes.chart");
        // The tempo track comes first and has no notes; guitar and bass follow, and either may be
        // empty.
        const auto midi = test::midiFile(
            kResolution, {trackOf({}, c.tempos), trackOf(c.guitar), trackOf(c.bass)});
        // Both charts write to the same log, so the check for an empty log below covers the MIDI
        // reading too.
        const Chart expected = builtChart(midi, c.difficulty, log.stream());
        EXPECT_EQ(chart.format, ChartFormat::Text);
        EXPECT_EQ(chart.ticksPerBeat, kResolution);
        expectSameNotes(chart, expected);
        // Lines of known kinds that are not played, such as TS, A, S and E, must be passed over in
        // silence and not reported as malformed.
        EXPECT_EQ(log.text(), "");
    }
}

// hammerOns has one entry for each built note in tick order, so the chord at 600 takes two.
struct FlagCase {
    const char* name;
    std::string flags;
    std::vector<bool> hammerOns;
};

TEST(TextChart, FlagFiveFlipsTheNaturalHammerOnAndSixMakesOne)
{
    // Notes at 0, 50 and 500: the second is a hammer-on by nature, the others strummed; a
    // chord at 600.
    const std::string notes = "  0 = N 0 0\n  50 = N 1 0\n  500 = N 2 0\n  600 = N 0 0\n"
                              "  600 = N 1 0\n";
    // The flag lines are appended after all the notes, so a flag must find its note by tick and
    // not by the line before it. The last row also adds a second fret at tick 0 behind everything
    // else: the result is in tick order and has six notes. A chord stays strummed whatever flags
    // it has.
    const FlagCase cases[] = {
        {"no flags", "", {false, true, false, false, false}},
        {"5 on a hammer-on", "  50 = N 5 0\n", {false, false, false, false, false}},
        {"5 on a strummed note", "  500 = N 5 0\n", {false, true, true, false, false}},
        {"6 on a strummed note", "  0 = N 6 0\n", {true, true, false, false, false}},
        {"6 on a hammer-on stays one", "  50 = N 6 0\n", {false, true, false, false, false}},
        {"5 and 6 together", "  500 = N 5 0\n  500 = N 6 0\n", {false, true, true, false, false}},
        {"flags on a chord", "  600 = N 5 0\n  600 = N 6 0\n", {false, true, false, false, false}},
        {"a flag before its note",
         "  500 = N 6 0\n  0 = N 3 0\n",
         {false, false, true, true, false, false}},
    };
    for (const FlagCase& c : cases) {
        SCOPED_TRACE(c.name);
        CapturedLog log;
        const Chart chart =
            builtChart(bytesOf(kSong + kSync120 + "[EasySingle]\n{\n" + notes + c.flags + "}\n"), 0,
                       log.stream(), "notes.chart");
        // Stops the test on a wrong count, since the loop below indexes the notes by the expected
        // size.
        ASSERT_EQ(chart.notes[0].size(), c.hammerOns.size());
        for (std::size_t i = 0; i < c.hammerOns.size(); ++i)
            EXPECT_EQ(chart.notes[0][i].hammerOn, c.hammerOns[i]) << "note " << i;
    }
}

TEST(TextChart, AMalformedLineIsSkippedWithOneLineInTheLog)
{
    // The faults in turn: a tick that is no number, a fret that is no number, no equals sign, no
    // length, a tick beyond 32 bits (the largest is 4294967295), and an unknown kind Q.
    const std::string text = kSong + kSync120 +
                             "[EasySingle]\n{\n  0 = N 0 0\n  x = N 1 0\n  10 = N one 0\n"
                             "  20 N 2 0\n  30 = N 2\n  99999999999 = N 3 0\n  100 = N 4 0\n"
                             "  200 = Q 1 0\n}\n";
    CapturedLog log;
    const Chart chart = builtChart(bytesOf(text), 0, log.stream(), "songs/x/notes.chart");
    ASSERT_EQ(chart.notes[0].size(), 2u);
    // The good line at tick 100 stands among the bad ones, so reading has to go on after each
    // skip.
    EXPECT_EQ(chart.notes[0][1].startTick, 100u);
    const std::string logged = log.text();
    for (int line : {15, 16, 17, 18, 19, 21})
        EXPECT_NE(logged.find("Skipped malformed line " + std::to_string(line) +
                              " of songs/x/notes.chart\n"),
                  std::string::npos)
            << line << "\n"
            << logged;
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 6);
}

TEST(TextChart, TempoZeroAndBadResolutionsAreSkipped)
{
    const std::string text = "[Song]\n{\n  Resolution = 0\n}\n[SyncTrack]\n{\n  0 = B 0\n"
                             "  0 = B 120000\n}\n[EasySingle]\n{\n  0 = N 0 0\n  192 = N 1 0\n}\n";
    CapturedLog log;
    const Chart chart = builtChart(bytesOf(text), 0, log.stream(), "notes.chart");
    // The rejected 0 leaves the default of 192 in place.
    EXPECT_EQ(chart.ticksPerBeat, 192);
    ASSERT_EQ(chart.tempoMap.size(), 1u);
    // 192 ticks at 192 per beat are one beat, half a second at 120 beats per minute.
    EXPECT_DOUBLE_EQ(chart.notes[0][1].start, 0.5);
    EXPECT_EQ(log.text(), "Skipped malformed line 3 of notes.chart\n"
                          "Skipped malformed line 7 of notes.chart\n");
}

TEST(TextChart, OverlappingSustainsOnOneFretAndRepeatedNotes)
{
    // The first sustain would run to tick 500, but the same fret starts again at 192.
    const std::string text =
        kSong + kSync120 + "[EasySingle]\n{\n  0 = N 0 500\n  0 = N 0 500\n  192 = N 0 0\n}\n";
    CapturedLog log;
    const Chart chart = builtChart(bytesOf(text), 0, log.stream(), "notes.chart");
    ASSERT_EQ(chart.notes[0].size(), 2u) << "a repeated fret at one tick is one note";
    EXPECT_EQ(chart.notes[0][0].endTick, 192u) << "a sustain ends where its fret sounds again";
    // The time follows the shortened tick: 192 ticks are one beat, 0.5 seconds.
    EXPECT_DOUBLE_EQ(chart.notes[0][0].end, 0.5);
    // The repeated line must be dropped before chords are worked out, or the note would count as a
    // chord with itself.
    EXPECT_FALSE(chart.notes[0][0].inChord);
}

TEST(TextChart, EmptyOrMissingFileIsUnreadable)
{
    CapturedLog log;
    // No data at all, given as a null pointer with size 0, must be handled without reading from
    // it.
    Chart empty(nullptr, 0, "notes.chart", log.stream());
    EXPECT_FALSE(chartReadable(empty));
    Chart missing("/nonexistent/notes.chart", log.stream());
    EXPECT_FALSE(chartReadable(missing));
    // Scanning an unreadable chart is allowed and leaves the level unavailable.
    scanAvailability(missing);
    EXPECT_FALSE(missing.available[0][0]);
}

} // namespace
} // namespace fbz
