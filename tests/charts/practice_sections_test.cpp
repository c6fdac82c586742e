// The parts of a song a player practises: section markers of the EVENTS track, the eight-part
// fallback, and the loop that plays one section from two beats before it.
#include "charts/section_markers.h"
#include "midi_fixture.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using test::CapturedLog;
using test::TrackBuilder;

// Puts section markers into generated MIDI files and checks how the song is divided for practice
// and where a practice loop begins and ends. `guitarPart` and `eventsTrack` make the tracks, and
// the local `builtChart` loads them behind a tempo track and builds difficulty 0.
// `practiceSections` then takes the chart and the song's length in seconds and returns sections
// with both ticks and seconds. `practiceLoop` uses a section's ticks and the chart's tempo map.
constexpr std::uint16_t kDivision = 480;
constexpr std::uint32_t kBar = 4 * kDivision; // two seconds at 120 beats per minute

// The guitar part, with a text event of its own when `text` is given.
TrackBuilder guitarPart(const std::string& text = "")
{
    TrackBuilder guitar;
    guitar.trackName(0, "PART GUITAR").note(0, 100, 60);
    if (!text.empty())
        guitar.text(kBar, text);
    guitar.note(5 * kBar, 5 * kBar + 100, 61).endOfTrack(6 * kBar);
    return guitar;
}

TrackBuilder eventsTrack(const std::vector<std::pair<std::uint32_t, std::string>>& texts)
{
    TrackBuilder events;
    events.trackName(0, "EVENTS");
    // The track ends after six bars, or at the last text if that comes later. A marker at bar 10
    // would otherwise lie after the end-of-track event and break the tick order.
    std::uint32_t end = 6 * kBar;
    for (const auto& [tick, text] : texts) {
        events.text(tick, text);
        end = std::max(end, tick);
    }
    events.endOfTrack(end);
    return events;
}

// A chart built for difficulty 0 from the tracks given after the tempo track.
Chart builtChart(const std::vector<TrackBuilder>& tracks,
                 TrackBuilder tempo = test::tempoTrack120())
{
    std::vector<TrackBuilder> all = {tempo};
    all.insert(all.end(), tracks.begin(), tracks.end());
    const std::vector<std::uint8_t> bytes = test::midiFile(kDivision, all);
    // Static, so that the stream stays open for charts used after this function returns. All tests
    // here share it, and none of them checks its text.
    static CapturedLog log;
    Chart chart(bytes.data(), bytes.size(), "notes.mid", log.stream());
    buildNotes(chart, 0);
    return chart;
}

TEST(SectionMarkerText, OnlyTheSectionFormNamesASection)
{
    const std::string longName(100, 'x');
    // Blanks are trimmed around the whole text and around the name, and a name longer than
    // `kSectionNameLength` is cut, not refused. A text with nothing left as its name is no marker.
    const struct {
        const char* label;
        std::string text;
        bool marker;
        std::string name;
    } cases[] = {
        {"plain", "[section Verse 1]", true, "Verse 1"},
        {"blanks around", "  [section Chorus ]\r\n", true, "Chorus"},
        {"long name cut", "[section " + longName + "]", true,
         longName.substr(0, kSectionNameLength)},
        {"no name", "[section ]", false, ""},
        {"no blank after the word", "[sectionVerse]", false, ""},
        {"other event", "[lighting (chase)]", false, ""},
        {"no brackets", "section Verse", false, ""},
        {"unclosed", "[section Verse", false, ""},
        {"empty", "", false, ""},
    };
    for (const auto& c : cases) {
        std::string name = "unchanged";
        EXPECT_EQ(parseSectionMarker(c.text, &name), c.marker) << c.label;
        // After a refusal the output string isn't checked, so callers should rely on the return
        // value before reading the name.
        if (c.marker) {
            EXPECT_EQ(name, c.name) << c.label;
        }
    }
}

TEST(PracticeSections, MarkersOfTheEventsTrackDivideTheSong)
{
    TrackBuilder guitar = guitarPart();
    Chart chart = builtChart({guitar, eventsTrack({{0, "[section Intro]"},
                                                   {kBar / 2, "[lighting (chase)]"},
                                                   {2 * kBar, "[section Verse]"},
                                                   {4 * kBar, "[section Chorus]"}})});
    // The lighting event at half a bar is an ordinary text event of the same track and must not be
    // counted.
    ASSERT_EQ(chart.sectionMarkers.size(), 3u);

    const std::vector<PracticeSection> sections = practiceSections(chart, 12.0);
    ASSERT_EQ(sections.size(), 3u);
    // Each section ends where the next one starts, and the last runs to the given song length. At
    // two seconds per bar, the markers at bars 0, 2 and 4 give 0, 4 and 8 seconds.
    const struct {
        const char* name;
        double start;
        double end;
    } expected[] = {{"Intro", 0.0, 4.0}, {"Verse", 4.0, 8.0}, {"Chorus", 8.0, 12.0}};
    for (std::size_t i = 0; i < sections.size(); ++i) {
        EXPECT_EQ(sections[i].name, expected[i].name);
        EXPECT_NEAR(sections[i].start, expected[i].start, 1e-9) << expected[i].name;
        EXPECT_NEAR(sections[i].end, expected[i].end, 1e-9) << expected[i].name;
    }
    EXPECT_DOUBLE_EQ(sections[1].startTick, 2.0 * kBar);
    EXPECT_DOUBLE_EQ(sections[1].endTick, 4.0 * kBar);
}

TEST(PracticeSections, MarkersOutsideTheEventsTrackAreNotSections)
{
    TrackBuilder guitar = guitarPart("[section Not here]");
    TrackBuilder other;
    other.trackName(0, "VENUE").text(kBar, "[section Nor here]").endOfTrack(kBar);
    Chart chart = builtChart({guitar, other});
    EXPECT_TRUE(chart.sectionMarkers.empty());
    // The name "Part 1" shows that the fallback was used, so neither text was taken as a section.
    EXPECT_EQ(practiceSections(chart, 16.0)[0].name, "Part 1");
}

TEST(PracticeSections, OneSectionPerTickAndNoneAfterTheSong)
{
    TrackBuilder guitar = guitarPart();
    // Of the two markers at bar 2 the first one wins. The marker at bar 10 would start at 20
    // seconds, after the song's 12, so "Verse" runs to the end of the song instead of to that
    // marker.
    Chart chart = builtChart({guitar, eventsTrack({{0, "[section Intro]"},
                                                   {2 * kBar, "[section Verse]"},
                                                   {2 * kBar, "[section Verse again]"},
                                                   {10 * kBar, "[section After the end]"}})});
    const std::vector<PracticeSection> sections = practiceSections(chart, 12.0);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_EQ(sections[0].name, "Intro");
    EXPECT_EQ(sections[1].name, "Verse");
    EXPECT_NEAR(sections[1].end, 12.0, 1e-9);
}

TEST(PracticeSections, TempoChangesPlaceTheMarkers)
{
    TrackBuilder tempo;
    tempo.tempo(0, 500000).tempo(kBar, 1000000).endOfTrack(kBar); // 120, then 60 bpm
    TrackBuilder guitar = guitarPart();
    Chart chart =
        builtChart({guitar, eventsTrack({{0, "[section A]"}, {2 * kBar, "[section B]"}})}, tempo);
    const std::vector<PracticeSection> sections = practiceSections(chart, 20.0);
    ASSERT_EQ(sections.size(), 2u);
    EXPECT_NEAR(sections[1].start, 2.0 + 4.0, 1e-9); // one bar at 120, one at 60
}

TEST(PracticeSections, SongIniDelayMovesTheMarkersWithTheNotes)
{
    TrackBuilder guitar = guitarPart();
    Chart chart =
        builtChart({guitar, eventsTrack({{0, "[section A]"}, {2 * kBar, "[section B]"}})});
    const double noteBefore = chart.notes[0][1].start;
    // The delay has to be applied before the sections are asked for, because they are worked out
    // from the chart as it stands at that moment.
    delayNotes(chart, 0.5);
    const std::vector<PracticeSection> sections = practiceSections(chart, 12.5);
    ASSERT_EQ(sections.size(), 2u);
    // The first section starts at 0.5 and not at 0: the marker at tick 0 moves too, and no extra
    // section is put in front of it.
    EXPECT_NEAR(sections[0].start, 0.5, 1e-9);
    EXPECT_NEAR(sections[1].start, 4.5, 1e-9);
    EXPECT_NEAR(chart.notes[0][1].start, noteBefore + 0.5, 1e-9);
}

TEST(PracticeSections, WithoutMarkersTheSongHasEightEqualParts)
{
    TrackBuilder guitar = guitarPart();
    Chart chart = builtChart({guitar});
    const std::vector<PracticeSection> sections = practiceSections(chart, 16.0);
    ASSERT_EQ(sections.size(), static_cast<std::size_t>(kFallbackSectionCount));
    for (int i = 0; i < kFallbackSectionCount; ++i) {
        EXPECT_EQ(sections[i].name, "Part " + std::to_string(i + 1));
        EXPECT_NEAR(sections[i].start, 2.0 * i, 1e-9);
        EXPECT_NEAR(sections[i].end, 2.0 * (i + 1), 1e-9);
        // 16 seconds in eight parts are 2 seconds each, which at 960 ticks per second is 1920
        // ticks per part. Section ticks are kept as doubles, hence the tolerance.
        EXPECT_NEAR(sections[i].startTick, i * 2.0 * kDivision * 2, 1e-6);
    }
}

TEST(PracticeSections, WithoutAudioLengthTheLastNoteEndsTheSong)
{
    TrackBuilder guitar = guitarPart();
    Chart chart = builtChart({guitar});
    const double lastNoteEnd = chart.notes[0].back().end;
    // A length of 0 means that the audio length is unknown. The last note then sets the end: 9700
    // ticks at 960 per second, about 10.1 seconds, divided into eight parts.
    const std::vector<PracticeSection> sections = practiceSections(chart, 0.0);
    ASSERT_EQ(sections.size(), static_cast<std::size_t>(kFallbackSectionCount));
    EXPECT_NEAR(sections.back().end, lastNoteEnd, 1e-9);

    // With neither notes nor a length there is nothing to divide, so the list is empty. Callers
    // can't count on a first section.
    Chart empty = builtChart({});
    EXPECT_TRUE(practiceSections(empty, 0.0).empty());
}

TEST(PracticeLoopBoundaries, TheLoopStartsTwoBeatsBeforeItsSection)
{
    TrackBuilder tempo;
    tempo.tempo(0, 500000).tempo(kBar, 1000000).endOfTrack(kBar); // 120, then 60 bpm
    TrackBuilder guitar = guitarPart();
    Chart chart = builtChart({guitar}, tempo);
    const struct {
        const char* label;
        double sectionTick;
        double endTick;
        double startTick;
        double startSeconds;
        double endSeconds;
    } cases[] = {
        {"inside the song", 3 * kDivision, kBar, kDivision, 0.5, 2.0},
        {"at the song's start: the lead runs before it", 0, kBar, -2.0 * kDivision, -1.0, 2.0},
        {"across a tempo change", kBar + kDivision, 2 * kBar, kBar - kDivision, 1.5, 6.0},
    };
    for (const auto& c : cases) {
        // Only the ticks are filled in, so the seconds of the loop must come from the chart's
        // tempo map and not from the section's own `start` and `end`.
        PracticeSection section;
        section.startTick = c.sectionTick;
        section.endTick = c.endTick;
        const PracticeLoop loop = practiceLoop(chart, section, 50);
        EXPECT_DOUBLE_EQ(loop.sectionTick, c.sectionTick) << c.label;
        EXPECT_DOUBLE_EQ(loop.startTick, c.startTick) << c.label;
        EXPECT_DOUBLE_EQ(loop.endTick, c.endTick) << c.label;
        EXPECT_NEAR(loop.startSeconds, c.startSeconds, 1e-9) << c.label;
        EXPECT_NEAR(loop.endSeconds, c.endSeconds, 1e-9) << c.label;
        EXPECT_DOUBLE_EQ(loop.speed, 0.5) << c.label;
    }
}

TEST(PracticeLoopBoundaries, SpeedsAreTheOffersNearestTheRequest)
{
    // The first five requests are offered speeds and come back unchanged. 70 goes to 75, which is
    // nearer than 60, while 95 lies halfway between 90 and 100 and takes the lower one. Requests
    // beyond either end, such as 250 or -5, get the nearest end.
    const struct {
        int requested;
        int played;
    } cases[] = {{50, 50}, {60, 60}, {75, 75}, {90, 90},   {100, 100},
                 {10, 50}, {70, 75}, {95, 90}, {250, 100}, {-5, 50}};
    for (const auto& c : cases)
        EXPECT_EQ(nearestPracticeSpeed(c.requested), c.played) << c.requested;
}

} // namespace
} // namespace fbz
