/*
 * Builds MIDI tracks from plain lists of held notes and tempos, loads charts from bytes and
 * compares two charts. trackOf turns each note into a start and an end event, sorts them with the
 * tempos and feeds them to a TrackBuilder, which throws when ticks go backwards. builtChart loads
 * a file's bytes and then builds one difficulty, and two charts made this way can be compared in
 * expectSameNotes.
 */
#include "chart_forms.h"

#include <algorithm>
#include <tuple>

namespace fbz::test
{
namespace
{

enum class Kind { Tempo, NoteOff, NoteOn };

struct Event {
    std::uint32_t tick;
    int order; // tempos, then the ends of held notes, then starts in note order
    Kind kind;
    std::uint32_t value;
};

} // namespace

TrackBuilder trackOf(const std::vector<Held>& notes, const std::vector<TempoAt>& tempos,
                     const std::string& name)
{
    std::vector<Event> events;
    for (const TempoAt& tempo : tempos)
        events.push_back({tempo.tick, 0, Kind::Tempo, tempo.microsecondsPerBeat});
    // Starts count up from 2, so at equal ticks they follow tempos (0) and ends (1) and keep the
    // order of `notes`.
    int order = 2;
    for (const Held& held : notes) {
        events.push_back({held.tick, order, Kind::NoteOn, held.note});
        // A zero-length note gives its end the start's own order instead of 1, which would sort
        // the end before the start. For {480, 0, 60} as the first note both get order 2, and the
        // stable sort keeps them as pushed: on, then off.
        if (held.length == 0)
            events.push_back({held.tick, order, Kind::NoteOff, held.note});
        else
            events.push_back({held.tick + held.length, 1, Kind::NoteOff, held.note});
        ++order;
    }
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        return std::tie(a.tick, a.order) < std::tie(b.tick, b.order);
    });
    TrackBuilder track;
    if (!name.empty())
        track.trackName(0, name);
    std::uint32_t last = 0;
    for (const Event& event : events) {
        if (event.kind == Kind::Tempo)
            track.tempo(event.tick, event.value);
        else if (event.kind == Kind::NoteOn)
            track.noteOn(event.tick, static_cast<std::uint8_t>(event.value));
        else
            track.noteOff(event.tick, static_cast<std::uint8_t>(event.value));
        last = event.tick;
    }
    // The end falls on the last event's tick, or on 0 when there were none.
    track.endOfTrack(last);
    return track;
}

Chart builtChart(const std::vector<std::uint8_t>& bytes, int difficulty, std::FILE* log,
                 const std::string& file)
{
    Chart chart(bytes.data(), bytes.size(), file, log);
    buildNotes(chart, difficulty);
    return chart;
}

// A failed ASSERT leaves just this function, so the caller's test runs on. The size checks come
// before the loops because these index both charts with the first one's count.
void expectSameNotes(const Chart& actual, const Chart& expected)
{
    ASSERT_EQ(actual.tempoMap.size(), expected.tempoMap.size());
    for (std::size_t i = 0; i < actual.tempoMap.size(); ++i) {
        EXPECT_EQ(actual.tempoMap[i].tick, expected.tempoMap[i].tick) << "tempo " << i;
        EXPECT_DOUBLE_EQ(actual.tempoMap[i].seconds, expected.tempoMap[i].seconds) << i;
        EXPECT_DOUBLE_EQ(actual.tempoMap[i].ticksPerSecond, expected.tempoMap[i].ticksPerSecond)
            << "tempo " << i;
    }
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::vector<ChartNote>& a = actual.notes[instrument];
        const std::vector<ChartNote>& e = expected.notes[instrument];
        ASSERT_EQ(a.size(), e.size()) << "instrument " << instrument;
        EXPECT_EQ(actual.lastIndex[instrument], expected.lastIndex[instrument]);
        for (std::size_t i = 0; i < a.size(); ++i) {
            SCOPED_TRACE("instrument " + std::to_string(instrument) + " note " + std::to_string(i));
            EXPECT_DOUBLE_EQ(a[i].start, e[i].start);
            EXPECT_DOUBLE_EQ(a[i].end, e[i].end);
            EXPECT_EQ(a[i].fret, e[i].fret);
            EXPECT_EQ(a[i].startTick, e[i].startTick);
            EXPECT_EQ(a[i].endTick, e[i].endTick);
            EXPECT_EQ(a[i].hammerOn, e[i].hammerOn);
            EXPECT_EQ(a[i].chordIndex, e[i].chordIndex);
            EXPECT_EQ(a[i].inChord, e[i].inChord);
        }
    }
    // Availability is compared for each difficulty, not just the one whose notes were built.
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
            EXPECT_EQ(actual.available[instrument][difficulty],
                      expected.available[instrument][difficulty])
                << instrument << " " << difficulty;
        }
    }
}

} // namespace fbz::test
