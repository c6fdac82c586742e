// Charts laid out as players' songs come: a single track (format 0), parts found by their
// track names, and marker notes that force a note's hammer-on; each compared with the notes
// its plain equivalent (tempo track, guitar track, bass track) gives.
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

// Builds a MIDI file in an unusual layout and a plain one with the same notes, then requires the
// charts made from both to hold the same notes. `trackOf` makes a track from held notes, optional
// tempo changes and an optional name, and `builtChart` turns the file's bytes into a chart for one
// difficulty. The forced-mark tests either write the expected hammer-on flags into the plain chart
// before comparing, or check the flags directly. The delay test compares a shifted chart with an
// unshifted one from the same bytes.
constexpr std::uint16_t kDivision = 480;
constexpr std::uint32_t k120 = 500000; // microseconds per beat
constexpr std::uint32_t k90 = 666667;
constexpr std::uint32_t k200 = 300000;

// Guitar notes over all four difficulties with chords, sustains and natural hammer-ons.
const std::vector<Held> kGuitar = {{0, 100, 60},   {480, 0, 61},   {600, 0, 62},    {960, 240, 96},
                                   {960, 240, 98}, {1300, 0, 97},  {1920, 480, 84}, {2000, 0, 72},
                                   {2100, 0, 73},  {2880, 120, 64}};
// Notes 60 and 62 belong to difficulty 0 and note 99 to difficulty 3, so the bass list is empty
// for difficulties 1 and 2 and those rounds also check that no stray bass notes appear.
const std::vector<Held> kBass = {{0, 0, 60}, {480, 240, 62}, {1920, 0, 99}};

struct SingleTrackCase {
    const char* name;
    std::vector<TempoAt> tempos;
};

TEST(SingleTrackChart, HoldsTheTempoMapAndTheGuitarPartOfTheTwoTrackEquivalent)
{
    // The tick values are chosen against `kGuitar`: 700 lies between the notes at 600 and 960, 960
    // is the start of a chord, and 1400 and 1500 both lie between 1300 and 1920. With the empty
    // list neither file sets a tempo, so both must fall back to the same default.
    const SingleTrackCase cases[] = {
        {"one tempo", {{0, k120}}},
        {"tempo changes between notes", {{0, k120}, {700, k90}, {2500, k200}}},
        {"a tempo change on a note's tick", {{0, k120}, {960, k200}}},
        {"no tempo at all", {}},
        {"two tempo changes between two notes", {{0, k120}, {1400, k90}, {1500, k200}}},
    };
    for (const SingleTrackCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The single file keeps notes and tempo changes in one track, while the plain file splits
        // them over tracks 0 and 1. Tempo events between the notes must therefore not disturb how
        // notes are paired or timed.
        const auto single = test::midiFile(kDivision, {trackOf(kGuitar, c.tempos)});
        const auto plain = test::midiFile(kDivision, {trackOf({}, c.tempos), trackOf(kGuitar)});
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
            CapturedLog log;
            const Chart chart = builtChart(single, difficulty, log.stream());
            const Chart expected = builtChart(plain, difficulty, log.stream());
            expectSameNotes(chart, expected);
            // `kGuitar` has at least one note in each difficulty's range (84 is the only one for
            // difficulty 2), so the comparison above can't pass merely because both lists are
            // empty.
            EXPECT_FALSE(chart.notes[0].empty());
            EXPECT_TRUE(chart.notes[1].empty()) << "a single track has no bass";
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(SingleTrackChart, AFormatZeroHeaderWithItsTrackNameIsReadTheSame)
{
    // Real single-track files name their one track after the song and set the tempo after it.
    std::vector<std::uint8_t> single =
        test::midiFile(kDivision, {trackOf(kGuitar, {{0, k120}}, "notes")});
    // In the header chunk, bytes 0 to 3 are the chunk type, 4 to 7 its length, and 8 and 9 the
    // format with the high byte first. Clearing the low byte is enough to turn format 1 into
    // format 0.
    single[9] = 0; // format 0
    const auto plain = test::midiFile(kDivision, {trackOf({}, {{0, k120}}), trackOf(kGuitar)});
    CapturedLog log;
    expectSameNotes(builtChart(single, 1, log.stream()), builtChart(plain, 1, log.stream()));
}

struct NamedTrack {
    std::string name;
    const std::vector<Held>* notes;
};

// `guitar` and `bass` are the expected parts, written into tracks 1 and 2 of the plain file. A
// part the named file lacks is expected as `kNone`, a track without notes.
struct NamedPartsCase {
    const char* name;
    std::vector<NamedTrack> tracks;  // after the tempo track
    const std::vector<Held>* guitar; // what the plain file holds in tracks 1 and 2
    const std::vector<Held>* bass;
};

// Differs from `kGuitar` and `kBass` at difficulty 0, so a chart that picks the wrong track fails
// the comparison there.
const std::vector<Held> kDrums = {{0, 0, 60}, {100, 0, 61}, {200, 0, 62}, {300, 0, 96}};
const std::vector<Held> kNone = {};

// Position counts only when neither part name is found. In "no bass part" the drums sit in track 1
// and the guitar in track 2, yet the guitar comes from track 2 and the bass stays empty instead of
// being taken by position.
TEST(NamedPartsChart, ThePartsAreTheTracksNamedPartGuitarAndPartBass)
{
    // A name must match as a whole once case and surrounding blanks are ignored: " part bass\t" is
    // the bass, but "PART GUITAR COOP" is no part at all and leaves the choice to position.
    const NamedPartsCase cases[] = {
        {"in the usual order",
         {{"PART GUITAR", &kGuitar}, {"PART BASS", &kBass}},
         &kGuitar,
         &kBass},
        {"bass before guitar",
         {{"PART BASS", &kBass}, {"PART GUITAR", &kGuitar}},
         &kGuitar,
         &kBass},
        {"shuffled among other parts",
         {{"PART DRUMS", &kDrums},
          {"EVENTS", &kDrums},
          {"PART BASS", &kBass},
          {"PART VOCALS", &kDrums},
          {"PART GUITAR", &kGuitar},
          {"BEAT", &kDrums}},
         &kGuitar,
         &kBass},
        {"names in other cases and blanks",
         {{"PART DRUMS", &kDrums}, {" part bass\t", &kBass}, {"Part Guitar ", &kGuitar}},
         &kGuitar,
         &kBass},
        {"no bass part", {{"PART DRUMS", &kDrums}, {"PART GUITAR", &kGuitar}}, &kGuitar, &kNone},
        {"no guitar part", {{"PART BASS", &kBass}, {"PART DRUMS", &kDrums}}, &kNone, &kBass},
        {"two guitar tracks: the first counts",
         {{"PART GUITAR", &kGuitar}, {"PART GUITAR", &kDrums}, {"PART BASS", &kBass}},
         &kGuitar,
         &kBass},
        {"other names only: by position",
         {{"T1", &kGuitar}, {"T2", &kBass}, {"PART DRUMS", &kDrums}},
         &kGuitar,
         &kBass},
        {"no names: by position", {{"", &kDrums}, {"", &kBass}}, &kDrums, &kBass},
        {"a name that only starts like a part",
         {{"PART GUITAR COOP", &kDrums}, {"", &kBass}},
         &kDrums,
         &kBass},
    };
    for (const NamedPartsCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The tempo track goes in first, so the first entry of `c.tracks` becomes track 1, where
        // the search by position expects the guitar.
        std::vector<test::TrackBuilder> tracks = {trackOf({}, {{0, k120}})};
        for (const NamedTrack& track : c.tracks)
            tracks.push_back(trackOf(*track.notes, {}, track.name));
        const auto named = test::midiFile(kDivision, tracks);
        const auto plain = test::midiFile(
            kDivision, {trackOf({}, {{0, k120}}), trackOf(*c.guitar), trackOf(*c.bass)});
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
            CapturedLog log;
            expectSameNotes(builtChart(named, difficulty, log.stream()),
                            builtChart(plain, difficulty, log.stream()));
        }
    }
}

TEST(NamedPartsChart, TheTempoTrackKeepsItsPlaceWhateverItsName)
{
    // Track 0 holds no notes here. If its name made it the guitar part, the guitar list would be
    // empty and differ from the plain file's.
    const auto named =
        test::midiFile(kDivision, {trackOf({}, {{0, k120}, {900, k90}}, "PART GUITAR"),
                                   trackOf(kGuitar), trackOf(kBass)});
    const auto plain = test::midiFile(
        kDivision, {trackOf({}, {{0, k120}, {900, k90}}), trackOf(kGuitar), trackOf(kBass)});
    CapturedLog log;
    expectSameNotes(builtChart(named, 0, log.stream()), builtChart(plain, 0, log.stream()));
}

// Forced marks on "Very Easy": 65 forces a hammer-on, 66 a strum.
constexpr std::uint8_t kForceHammerOn = 65;
constexpr std::uint8_t kForceStrum = 66;

struct ForcedCase {
    const char* name;
    std::vector<Held> notes;
    std::vector<Held> markers;
    std::vector<bool> hammerOns; // per note, after the marks
};

// The expected chart comes from the same notes without markers, with only its flags replaced. So
// the comparison also proves that markers add no notes of their own and leave the timing alone.
TEST(ForcedHammerOns, MarkerNotesHeldOverANoteStartDecideItsKind)
{
    // Far apart (960 ticks > 160): strummed by nature; close on other frets: hammer-ons.
    const std::vector<Held> apart = {{0, 0, 60}, {960, 0, 61}, {1920, 0, 62}};
    // Each gap is 100 ticks, within the limit of 160, and the fret changes each time, so without
    // marks the flags are false, true, true.
    const std::vector<Held> close = {{0, 0, 60}, {100, 0, 61}, {200, 0, 62}};
    // A marker holds the notes that start at or after its own start and before its end. One of 120
    // ticks from 900 covers 900 to 1019 and catches the note at 960, while one of 60 ticks ends at
    // 960 and misses it. Marker 77 is 65 plus 12, the same mark one difficulty up, so it has no
    // effect at difficulty 0.
    const ForcedCase cases[] = {
        {"no markers", apart, {}, {false, false, false}},
        {"a strummed note forced to a hammer-on",
         apart,
         {{900, 120, kForceHammerOn}},
         {false, true, false}},
        {"a hammer-on forced to a strum", close, {{100, 10, kForceStrum}}, {false, false, true}},
        {"the first note forced", apart, {{0, 1, kForceHammerOn}}, {true, false, false}},
        {"the last note forced", apart, {{1920, 5, kForceHammerOn}}, {false, false, true}},
        {"the last note forced to a strum", close, {{200, 5, kForceStrum}}, {false, true, false}},
        {"a marker over several notes", apart, {{0, 2000, kForceHammerOn}}, {true, true, true}},
        {"a marker ending on a note's start misses it",
         apart,
         {{900, 60, kForceHammerOn}},
         {false, false, false}},
        {"a marker starting on a note's start holds it",
         apart,
         {{960, 1, kForceHammerOn}},
         {false, true, false}},
        {"both markers: the natural rule",
         close,
         {{100, 10, kForceStrum}, {100, 10, kForceHammerOn}},
         {false, true, true}},
        {"a marker of another difficulty", apart, {{960, 1, 77}}, {false, false, false}},
        {"a zero-length marker holds nothing",
         apart,
         {{960, 0, kForceHammerOn}},
         {false, false, false}},
    };
    for (const ForcedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Held> all = c.notes;
        all.insert(all.end(), c.markers.begin(), c.markers.end());
        const auto marked = test::midiFile(kDivision, {test::tempoTrack120(), trackOf(all)});
        const auto plain = test::midiFile(kDivision, {test::tempoTrack120(), trackOf(c.notes)});
        CapturedLog log;
        const Chart chart = builtChart(marked, 0, log.stream());
        Chart expected = builtChart(plain, 0, log.stream());
        // Must stop the test on a mismatch, because the loop below indexes both lists with the
        // same `i`.
        ASSERT_EQ(expected.notes[0].size(), c.hammerOns.size());
        for (std::size_t i = 0; i < c.hammerOns.size(); ++i)
            expected.notes[0][i].hammerOn = c.hammerOns[i];
        expectSameNotes(chart, expected);
    }
}

TEST(ForcedHammerOns, AChordIsNeverForcedToAHammerOn)
{
    const std::vector<Held> notes = {{0, 0, 96}, {480, 0, 97}, {480, 0, 99}, {600, 0, 98}};
    std::vector<Held> all = notes;
    // "Hard" starts at note 96, and its hammer-on marker lies five above it, as 65 does above 60.
    // It is held from tick 0 to 1000, past the last note at 600.
    all.push_back({0, 1000, 96 + 5}); // over every note of "Hard"
    CapturedLog log;
    const Chart chart = builtChart(test::midiFile(kDivision, {test::tempoTrack120(), trackOf(all)}),
                                   3, log.stream());
    ASSERT_EQ(chart.notes[0].size(), 4u);
    EXPECT_TRUE(chart.notes[0][0].hammerOn);
    EXPECT_FALSE(chart.notes[0][1].hammerOn) << "chord";
    EXPECT_FALSE(chart.notes[0][2].hammerOn) << "chord";
    // This flag can only come from the marker: the last note after a chord is strummed by the
    // natural rule, even though it starts just 120 ticks after the chord.
    EXPECT_TRUE(chart.notes[0][3].hammerOn);
}

TEST(ForcedHammerOns, AMarkerStillHeldAtTheTracksEndHoldsToTheEnd)
{
    test::TrackBuilder guitar;
    // The marker gets no note-off. An open playable note ends where it starts, but an open marker
    // treated that way would hold nothing, so it has to last until the end of the track. The gap
    // of 950 ticks between the notes rules out a natural hammer-on.
    guitar.noteOn(0, kForceHammerOn).note(960, 970, 60).note(1920, 1930, 62).endOfTrack(2000);
    CapturedLog log;
    const Chart chart =
        builtChart(test::midiFile(kDivision, {test::tempoTrack120(), guitar}), 0, log.stream());
    ASSERT_EQ(chart.notes[0].size(), 2u);
    EXPECT_TRUE(chart.notes[0][0].hammerOn);
    EXPECT_TRUE(chart.notes[0][1].hammerOn);
}

} // namespace
} // namespace fbz

namespace fbz
{
namespace
{

TEST(DelayedNotes, ASongIniDelayMovesTheNotesAndLaterTemposByWholeTicks)
{
    const std::vector<test::Held> notes = {{0, 0, 60}, {480, 240, 61}, {1500, 0, 62}};
    const auto file = test::midiFile(
        480, {test::trackOf({}, {{0, 500000}, {1000, 250000}}), test::trackOf(notes)});
    test::CapturedLog log;
    // Two charts are built from the same bytes because `delayNotes` changes its chart in place.
    Chart plain = test::builtChart(file, 0, log.stream());
    Chart delayed = test::builtChart(file, 0, log.stream());
    delayNotes(delayed, 0.25); // 240 ticks at 960 per second
    ASSERT_EQ(delayed.notes[0].size(), 3u);
    // The note at 1500 lies after the change to 1920 ticks per second, where 0.25 seconds would be
    // 480 ticks. It still moves by 240, because the delay is converted once, with the first tempo,
    // and applied to everything alike.
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(delayed.notes[0][i].startTick, plain.notes[0][i].startTick + 240);
        EXPECT_EQ(delayed.notes[0][i].endTick, plain.notes[0][i].endTick + 240);
        EXPECT_DOUBLE_EQ(delayed.notes[0][i].start, plain.notes[0][i].start + 0.25);
        EXPECT_DOUBLE_EQ(delayed.notes[0][i].end, plain.notes[0][i].end + 0.25);
    }
    // The first tempo stays at tick 0 so that it also covers the added lead-in. The second moves
    // from 1000 to 1240, which keeps tick and time in step: 1240 / 960 is 1000 / 960 + 0.25.
    EXPECT_EQ(delayed.tempoMap[0].tick, 0u);
    EXPECT_EQ(delayed.tempoMap[1].tick, 1240u);
    EXPECT_DOUBLE_EQ(delayed.tempoMap[1].seconds, plain.tempoMap[1].seconds + 0.25);

    // A delay of zero or less leaves the chart as it was; notes are never pulled forward.
    for (double none : {0.0, -0.5}) {
        Chart unchanged = test::builtChart(file, 0, log.stream());
        delayNotes(unchanged, none);
        test::expectSameNotes(unchanged, plain);
    }
}

} // namespace
} // namespace fbz
