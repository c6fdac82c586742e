// Timed note lists: tempo map, note timing, chords, hammer-ons and the merged note order.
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

// Writes small MIDI files to a temporary folder, loads each into a `Chart` and checks the note
// lists that `buildNotes` makes for one difficulty. Tests describe a guitar track, and sometimes a
// tempo or bass track, with `TrackBuilder`, and the fixture's `build` takes them through file,
// chart and note building in that order. Most expected times rest on 480 ticks per beat at 120
// beats per minute, which is 960 ticks per second. The final test reads finished lists through
// `nextNoteTick`, which moves cursors kept in the chart, so its calls depend on their order.
constexpr std::uint8_t kGreen = 60; // fret 0 of "Very Easy"

class NoteBuilding : public ::testing::Test
{
  protected:
    // Loads a chart of tempo track, guitar and optionally bass (480 ticks per beat) and builds
    // the given difficulty.
    Chart& build(const TrackBuilder& tempo, const TrackBuilder& guitar,
                 const TrackBuilder* bass = nullptr, int difficulty = 0)
    {
        // No part names are given, so position decides the roles: tempo in track 0, guitar in 1
        // and bass in 2.
        std::vector<TrackBuilder> tracks = {tempo, guitar};
        if (bass != nullptr)
            tracks.push_back(*bass);
        const std::string path = dir.file("notes.mid");
        test::writeBytes(path, test::midiFile(480, tracks));
        // Replaces and destroys the chart of an earlier `build` call, so a reference returned by
        // that call must not be used afterwards.
        chart = std::make_unique<Chart>(path, log.stream());
        buildNotes(*chart, difficulty);
        return *chart;
    }

    Chart& buildGuitar(const TrackBuilder& guitar) { return build(test::tempoTrack120(), guitar); }

    // Members are destroyed in reverse order, so the chart goes first, while the log stream it was
    // given and the folder it was loaded from still exist.
    TempDir dir;
    CapturedLog log;
    std::unique_ptr<Chart> chart;
};

TEST_F(NoteBuilding, NoteTimesFollowTheTempo)
{
    TrackBuilder guitar;
    guitar.note(480, 960, kGreen + 2).endOfTrack(1000);
    Chart& c = buildGuitar(guitar);
    ASSERT_EQ(c.notes[0].size(), 1u);
    const ChartNote& note = c.notes[0][0];
    EXPECT_DOUBLE_EQ(note.start, 0.5);
    EXPECT_DOUBLE_EQ(note.end, 1.0);
    EXPECT_EQ(note.startTick, 480u);
    EXPECT_EQ(note.endTick, 960u);
    EXPECT_EQ(note.fret, 2);
    EXPECT_FALSE(note.hammerOn);
    // `lastIndex` is the index of the last note in a list, so one note gives 0 and an empty list
    // gives -1.
    EXPECT_EQ(c.lastIndex[0], 0);
    EXPECT_EQ(c.lastIndex[1], -1);
    EXPECT_EQ(c.ticksPerBeat, 480);
    ASSERT_EQ(c.tempoMap.size(), 1u);
    EXPECT_DOUBLE_EQ(c.tempoMap[0].ticksPerSecond, 960.0);
    EXPECT_EQ(log.text(), "");
}

TEST_F(NoteBuilding, OnlyTheChosenDifficultysRangeMakesNotes)
{
    TrackBuilder guitar;
    // Difficulty 1 covers notes 72 to 76. The notes at 60 and 77 lie outside that range and must
    // be dropped, and the two kept become frets 0 and 4.
    guitar.note(0, 100, 60)
        .note(200, 300, 72)
        .note(400, 450, 76)
        .note(460, 500, 77)
        .endOfTrack(600);
    Chart& c = build(test::tempoTrack120(), guitar, nullptr, 1);
    ASSERT_EQ(c.notes[0].size(), 2u);
    EXPECT_EQ(c.notes[0][0].fret, 0);
    EXPECT_EQ(c.notes[0][1].fret, 4);
    EXPECT_TRUE(c.notes[1].empty());
}

TEST_F(NoteBuilding, FirstTempoStartsTheSongWhateverItsTick)
{
    TrackBuilder tempo;
    // The first tempo, one second per beat or 480 ticks per second, is pulled back from tick 240
    // to 0. The change at tick 720 then falls at 720 / 480 = 1.5 seconds, and the note at 480
    // starts at 1.0.
    tempo.tempo(240, 1000000).tempo(720, 500000).endOfTrack(720);
    TrackBuilder guitar;
    guitar.note(480, 960, kGreen).endOfTrack(1000);
    Chart& c = build(tempo, guitar);
    ASSERT_EQ(c.tempoMap.size(), 2u);
    EXPECT_EQ(c.tempoMap[0].tick, 0u);
    EXPECT_DOUBLE_EQ(c.tempoMap[0].seconds, 0.0);
    EXPECT_DOUBLE_EQ(c.tempoMap[0].ticksPerSecond, 480.0);
    EXPECT_EQ(c.tempoMap[1].tick, 720u);
    EXPECT_DOUBLE_EQ(c.tempoMap[1].seconds, 1.5);
    EXPECT_EQ(c.lastTempoIndex, 1);
    EXPECT_DOUBLE_EQ(c.notes[0][0].start, 1.0);
    EXPECT_DOUBLE_EQ(c.notes[0][0].end, 1.5 + 240.0 / 960.0);
}

TEST_F(NoteBuilding, WithoutTempoEventsTheSongRunsAt120BeatsPerMinute)
{
    TrackBuilder tempo;
    // A track name "x" is the only event before the end of the track, so the tempo map has to be
    // filled with the default of 500000 microseconds per beat.
    tempo.event(0, {0xFF, 0x03, 0x01, 'x'}).endOfTrack(0);
    TrackBuilder guitar;
    guitar.note(480, 960, kGreen).endOfTrack(1000);
    Chart& c = build(tempo, guitar);
    ASSERT_EQ(c.tempoMap.size(), 1u);
    EXPECT_DOUBLE_EQ(c.tempoMap[0].ticksPerSecond, 960.0);
    EXPECT_EQ(c.lastTempoIndex, 0);
    EXPECT_DOUBLE_EQ(c.notes[0][0].start, 0.5);
}

TEST_F(NoteBuilding, ChannelEventOnNote0x51InTheTempoTrackIsNoTempo)
{
    TrackBuilder tempo;
    // 0x51 is also the type number of the Set Tempo meta event. The reader has to check that the
    // status is a meta event too, or these two note events would add entries to the tempo map.
    tempo.tempo(0, 500000).noteOn(240, 0x51).noteOff(300, 0x51).endOfTrack(300);
    TrackBuilder guitar;
    guitar.note(480, 960, kGreen).endOfTrack(1000);
    Chart& c = build(tempo, guitar);
    ASSERT_EQ(c.tempoMap.size(), 1u);
    EXPECT_DOUBLE_EQ(c.notes[0][0].end, 1.0);
}

TEST_F(NoteBuilding, ATempoChangeBetweenTwoEventsIsAppliedOnce)
{
    TrackBuilder tempo;
    tempo.tempo(0, 500000).tempo(960, 250000).endOfTrack(960);
    TrackBuilder guitar;
    guitar.note(480, 1440, kGreen).note(1920, 2400, kGreen + 1).endOfTrack(2400);
    Chart& c = build(tempo, guitar);
    ASSERT_EQ(c.notes[0].size(), 2u);
    // The note spans the change at tick 960: 480 ticks at 960 per second give 0.5 seconds and the
    // other 480 at 1920 per second give 0.25, so it ends at 1.25. The next start adds only 480 /
    // 1920, without counting the change again.
    EXPECT_DOUBLE_EQ(c.notes[0][0].end, 0.5 + 0.5 + 480.0 / 1920.0);
    EXPECT_DOUBLE_EQ(c.notes[0][1].start, 1.25 + 0.25);
}

TEST_F(NoteBuilding, TwoTempoChangesBetweenTwoEventsConvertTheSpanWithTheFirstOnly)
{
    TrackBuilder tempo; // 120, then 240 at tick 600, then 60 at tick 800 beats per minute
    tempo.tempo(0, 500000).tempo(600, 250000).tempo(800, 1000000).endOfTrack(800);
    TrackBuilder guitar;
    guitar.note(480, 960, kGreen).note(1440, 1500, kGreen + 1).endOfTrack(1500);
    Chart& c = build(tempo, guitar);
    ASSERT_EQ(c.tempoMap.size(), 3u);
    EXPECT_DOUBLE_EQ(c.tempoMap[2].seconds, 0.625 + 200.0 / 1920.0);
    // From tick 480 to 960 the changes at 600 and 800 are both passed, but one step applies a
    // single change. 120 ticks run at 960 per second and the other 360 at 1920, which gives 0.8125
    // seconds.
    const double firstEnd = 0.5 + 120.0 / 960.0 + 360.0 / 1920.0;
    EXPECT_DOUBLE_EQ(c.notes[0][0].end, firstEnd);
    // The next event crosses the second change, measured from its own (earlier) tick.
    EXPECT_DOUBLE_EQ(c.notes[0][1].start, firstEnd + (800.0 - 960.0) / 1920.0 + 640.0 / 480.0);
}

TEST_F(NoteBuilding, NotesOnTheSameStartFormOneStrum)
{
    TrackBuilder guitar;
    guitar.noteOn(0, kGreen).noteOn(0, kGreen + 2).noteOff(100, kGreen).noteOff(100, kGreen + 2);
    guitar.note(150, 200, kGreen + 3).note(400, 500, kGreen).endOfTrack(500);
    Chart& c = buildGuitar(guitar);
    ASSERT_EQ(c.notes[0].size(), 4u);
    // `chordIndex` counts strums, not notes: both notes at tick 0 share 0. Fret 3 follows 50 ticks
    // after the chord and is a hammer-on, while the last note comes 200 ticks later, over the
    // limit of 160, and needs a strum.
    const struct {
        int fret;
        int chordIndex;
        bool inChord;
        bool hammerOn;
    } expected[] = {
        {0, 0, true, false}, {2, 0, true, false}, {3, 1, false, true}, {0, 2, false, false}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(c.notes[0][i].fret, expected[i].fret);
        EXPECT_EQ(c.notes[0][i].chordIndex, expected[i].chordIndex);
        EXPECT_EQ(c.notes[0][i].inChord, expected[i].inChord);
        EXPECT_EQ(c.notes[0][i].hammerOn, expected[i].hammerOn);
    }
}

TEST_F(NoteBuilding, HammerOnNeedsAShortGapAndAnotherFret)
{
    const struct {
        std::uint32_t gap;
        int fret;
        bool hammerOn;
    } cases[] = {
        {160, 1, true},                                 // T = 480 / 3
        {161, 1, false}, {0, 1, true}, {160, 0, false}, // same fret never
        {0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " fret " << c.fret);
        TrackBuilder guitar;
        // The gap runs from the end of the previous note at tick 480, not from its start. The
        // limit of 160 is included, so a start at 640 still counts and one at 641 doesn't.
        const std::uint32_t start = 480 + c.gap;
        guitar.note(0, 480, kGreen).note(start, start + 100, kGreen + c.fret);
        // A far third note keeps the second from being the last in the list, since last notes go
        // through a rule of their own, tested separately.
        guitar.note(start + 2000, start + 2100, kGreen + 4).endOfTrack(start + 2200);
        Chart& built = buildGuitar(guitar);
        ASSERT_EQ(built.notes[0].size(), 3u);
        EXPECT_FALSE(built.notes[0][0].hammerOn);
        EXPECT_EQ(built.notes[0][1].hammerOn, c.hammerOn);
    }
}

TEST_F(NoteBuilding, ANoteOverlappingItsPredecessorCountsAsCloseEnough)
{
    TrackBuilder guitar;
    // The first note lasts until tick 1000 and the second starts at 500, so the gap is -500. It
    // has to be compared as a signed number: as an unsigned 32-bit value it would be 4294966796,
    // far over the limit.
    guitar.noteOn(0, kGreen)
        .note(500, 600, kGreen + 1)
        .noteOff(1000, kGreen)
        .note(3000, 3100, kGreen)
        .endOfTrack(3100);
    Chart& c = buildGuitar(guitar);
    EXPECT_TRUE(c.notes[0][1].hammerOn);
}

TEST_F(NoteBuilding, ANoteAfterAChordThatHoldsItsFretNeedsAStrum)
{
    const struct {
        int fret;
        bool last;
        bool hammerOn;
    } cases[] = {
        {2, false, false}, // the chord holds fret 2
        {0, false, false}, // and fret 0
        {3, false, true},
        {3, true, false}, // the last note after a chord never is one
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fret " << c.fret << " last " << c.last);
        TrackBuilder guitar;
        guitar.note(0, 100, kGreen + 4); // note 0 is never examined by the chord walk
        guitar.noteOn(480, kGreen)
            .noteOn(480, kGreen + 2)
            .noteOff(960, kGreen)
            .noteOff(960, kGreen + 2);
        // Starts 40 ticks after the chord's end, so the gap never decides here, only the frets
        // held by the chord and whether another note follows. It is entry 3, after the lead note
        // and the two chord notes.
        guitar.note(1000, 1100, kGreen + c.fret);
        if (!c.last)
            guitar.note(3000, 3100, kGreen + 1);
        guitar.endOfTrack(3200);
        Chart& built = buildGuitar(guitar);
        ASSERT_EQ(built.notes[0].size(), c.last ? 4u : 5u);
        EXPECT_EQ(built.notes[0][3].hammerOn, c.hammerOn);
    }
}

TEST_F(NoteBuilding, ChordWalkStopsAboveNoteZero)
{
    // The chord is notes 0 and 1; only note 1 (fret 2) is examined, so a following note on
    // fret 0 is a hammer-on.
    TrackBuilder guitar;
    guitar.noteOn(0, kGreen).noteOn(0, kGreen + 2).noteOff(480, kGreen).noteOff(480, kGreen + 2);
    guitar.note(500, 600, kGreen).note(3000, 3100, kGreen + 1).endOfTrack(3100);
    Chart& c = buildGuitar(guitar);
    ASSERT_EQ(c.notes[0].size(), 4u);
    // The same chord one place further down the list blocks fret 0, as the test before this one
    // shows. The difference comes only from the chord beginning at note 0.
    EXPECT_TRUE(c.notes[0][2].hammerOn);
}

TEST_F(NoteBuilding, LastNoteRule)
{
    const struct {
        std::uint32_t gap;
        int fret;
        bool hammerOn;
    } cases[] = {{100, 1, true}, {161, 1, false}, {100, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "gap " << c.gap << " fret " << c.fret);
        TrackBuilder guitar;
        // With just two notes the second is the last one. After a single note it obeys the same
        // limits as others do: a gap of up to 160 ticks and a different fret.
        guitar.note(0, 480, kGreen)
            .note(480 + c.gap, 600 + c.gap, kGreen + c.fret)
            .endOfTrack(1000);
        Chart& built = buildGuitar(guitar);
        ASSERT_EQ(built.notes[0].size(), 2u);
        EXPECT_EQ(built.notes[0][1].hammerOn, c.hammerOn);
    }
}

TEST_F(NoteBuilding, NoteOnWithVelocityZeroAndASecondNoteOnCloseTheOpenNote)
{
    TrackBuilder guitar;
    // Events on one note number are taken in pairs: the first opens the note and the next closes
    // it, whatever the velocity or status of either. This gives three notes, 0 to 240, 480 to 720
    // and 960 to 1200.
    guitar.noteOn(0, kGreen).noteOn(240, kGreen, 0);        // velocity 0 closes
    guitar.noteOn(480, kGreen + 1).noteOn(720, kGreen + 1); // a second note-on closes
    guitar.event(960, {0xA0, kGreen + 3, 10}).event(1200, {0xA0, kGreen + 3, 10}); // any kind
    guitar.endOfTrack(1300);
    Chart& c = buildGuitar(guitar);
    ASSERT_EQ(c.notes[0].size(), 3u);
    EXPECT_EQ(c.notes[0][0].endTick, 240u);
    EXPECT_EQ(c.notes[0][1].endTick, 720u);
    EXPECT_DOUBLE_EQ(c.notes[0][1].end, 0.75);
    EXPECT_EQ(c.notes[0][2].startTick, 960u);
    EXPECT_EQ(c.notes[0][2].endTick, 1200u);
}

TEST_F(NoteBuilding, NoteStillOpenAtTheTrackEndLastsNoTime)
{
    TrackBuilder guitar;
    guitar.noteOn(480, kGreen).endOfTrack(960);
    Chart& c = buildGuitar(guitar);
    ASSERT_EQ(c.notes[0].size(), 1u);
    // The end falls back to the note's own start, not to the end of the track at 960.
    EXPECT_EQ(c.notes[0][0].endTick, 480u);
    EXPECT_DOUBLE_EQ(c.notes[0][0].end, 0.5);
}

TEST_F(NoteBuilding, BassOnlyInVeryEasyBuildsOnlyThatList)
{
    TrackBuilder guitar;
    guitar.note(0, 100, 72).endOfTrack(200);
    TrackBuilder bass;
    // Five bass notes, 240 ticks apart and 100 long, fill frets 0 to 4 of difficulty 0. The guitar
    // has just note 72, which belongs to difficulty 1.
    for (std::uint8_t note = 60; note <= 64; ++note)
        bass.note((note - 60) * 240u, (note - 60) * 240u + 100, note);
    bass.endOfTrack(1400);
    Chart& c = build(test::tempoTrack120(), guitar, &bass, 0);
    // `available` is indexed by list and then difficulty, and covers all four difficulties
    // whichever one is built. That is why the guitar is marked for difficulty 1 while its note
    // list for difficulty 0 is empty.
    EXPECT_TRUE(c.available[1][0]);
    EXPECT_FALSE(c.available[1][1] || c.available[1][2] || c.available[1][3]);
    EXPECT_TRUE(c.available[0][1]);
    EXPECT_TRUE(c.notes[0].empty());
    EXPECT_EQ(c.lastIndex[0], -1);
    ASSERT_EQ(c.notes[1].size(), 5u);
    EXPECT_EQ(c.lastIndex[1], 4);
    EXPECT_EQ(c.notes[1][4].fret, 4);
}

TEST_F(NoteBuilding, NextNoteTickWalksEachListAndBothMerged)
{
    TrackBuilder guitar;
    guitar.note(0, 10, kGreen).note(100, 110, kGreen).note(300, 310, kGreen).endOfTrack(400);
    TrackBuilder bass;
    bass.note(100, 110, kGreen).note(200, 210, kGreen).endOfTrack(400);

    Chart& merged = build(test::tempoTrack120(), guitar, &bass);
    // Row 2 merges both lists by tick, and on the tie at tick 100 the bass (row 1) comes before
    // the guitar (row 0). `lastRow` tells which list the returned tick came from.
    const struct {
        std::uint32_t tick;
        int row;
    } order[] = {{0, 0}, {100, 1}, {100, 0}, {200, 1}, {300, 0}};
    for (const auto& expected : order) {
        EXPECT_EQ(nextNoteTick(merged, 2), expected.tick);
        EXPECT_EQ(merged.lastRow, expected.row);
    }
    EXPECT_EQ(nextNoteTick(merged, 2), kNoMoreNotes);
    // The merged walk uses the cursors of the two lists themselves, so nothing is left for row 0
    // on its own either.
    EXPECT_EQ(nextNoteTick(merged, 0), kNoMoreNotes);

    // Building again gives a new chart with its cursors at the start; `merged` is no longer valid
    // from here on.
    Chart& rows = build(test::tempoTrack120(), guitar, &bass);
    EXPECT_EQ(nextNoteTick(rows, 1), 100u);
    EXPECT_EQ(rows.lastRow, 1);
    EXPECT_EQ(nextNoteTick(rows, 0), 0u);
    EXPECT_EQ(rows.lastRow, 0);
    // Rows outside 0 to 2 return `kNoMoreNotes` and leave both the cursors and `lastRow`
    // untouched, as the checks after them show.
    EXPECT_EQ(nextNoteTick(rows, -1), kNoMoreNotes);
    EXPECT_EQ(nextNoteTick(rows, 3), kNoMoreNotes);
    EXPECT_EQ(rows.lastRow, 0);
    EXPECT_EQ(nextNoteTick(rows, 1), 200u);
    EXPECT_EQ(nextNoteTick(rows, 1), kNoMoreNotes);
    // Row 1 has used up the bass and row 0 has taken the guitar's first note, so the merged walk
    // goes on with the guitar's second note at tick 100.
    EXPECT_EQ(nextNoteTick(rows, 2), 100u); // only list 0 is left
    EXPECT_EQ(rows.lastRow, 0);
}

} // namespace
} // namespace fbz
