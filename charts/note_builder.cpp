// Turns the tracks of a chart into the tempo map and the timed note lists of one difficulty.
#include "charts/chart.h"
#include "charts/note_rules.h"
#include "charts/text_chart_notes.h"

#include <cmath>

namespace fbz
{
namespace
{

constexpr int kTempoDivisor = 1920; // beats per minute x 32, times 60 seconds
// A delay longer than this many ticks (hours at any tempo) is no delay a song means.
constexpr double kMaxDelayTicks = 1e8;

double ticksPerSecondOf(std::uint16_t tempoValue, int ticksPerBeat)
{
    return static_cast<double>(tempoValue) * ticksPerBeat / kTempoDivisor;
}

void buildTempoMap(Chart& chart)
{
    chart.tempoMap.clear();
    for (const MidiEvent& event : chart.tracks[0]) {
        // Only a Set Tempo meta event carries a tempo: a channel event on note 0x51 in the
        // tempo track would otherwise stop the song clock with a tempo of zero.
        if (!isMetaEvent(event) || event.data1 != kMetaSetTempo)
            continue;
        appendTempoEntry(chart, event.tick, ticksPerSecondOf(event.tempoValue, chart.ticksPerBeat));
    }
    // Without any tempo the file's default of 120 beats per minute holds from tick 0.
    if (chart.tempoMap.empty())
        appendTempoEntry(chart, 0, ticksPerSecondOf(kDefaultTempoValue, chart.ticksPerBeat));
    chart.lastTempoIndex = static_cast<std::int32_t>(chart.tempoMap.size()) - 1;
}

// The time of each event from the tempo map; at most one tempo change is crossed per event.
class SongClock
{
  public:
    explicit SongClock(const std::vector<TempoEntry>& tempoMap) : tempoMap_(tempoMap) {}

    double advanceTo(std::uint32_t tick)
    {
        const TempoEntry& current = tempoMap_[tempoIndex_];
        if (tempoIndex_ + 1 < tempoMap_.size() && tempoMap_[tempoIndex_ + 1].tick < tick) {
            const TempoEntry& next = tempoMap_[tempoIndex_ + 1];
            seconds_ += (static_cast<double>(next.tick) - previousTick_) / current.ticksPerSecond +
                        (static_cast<double>(tick) - next.tick) / next.ticksPerSecond;
            ++tempoIndex_;
        } else {
            seconds_ += (static_cast<double>(tick) - previousTick_) / current.ticksPerSecond;
        }
        previousTick_ = tick;
        return seconds_;
    }

  private:
    const std::vector<TempoEntry>& tempoMap_;
    std::size_t tempoIndex_ = 0;
    std::uint32_t previousTick_ = 0;
    double seconds_ = 0.0;
};

// The spans a marker note (forced hammer-on or forced strum) is held. Like a fret, any
// channel event on its note number opens or closes it; one still open at the track's end
// lasts to the end of the song.
class MarkerSpans
{
  public:
    void toggle(std::uint32_t tick)
    {
        if (open_) {
            spans_.back().end = tick;
        } else {
            spans_.push_back({tick, UINT32_MAX});
        }
        open_ = !open_;
    }

    const std::vector<ForcedSpan>& spans() const { return spans_; }

  private:
    std::vector<ForcedSpan> spans_;
    bool open_ = false;
};

std::vector<ChartNote> buildNoteList(const Chart& chart, const std::vector<MidiEvent>& events,
                                     int difficulty)
{
    constexpr std::size_t kNoOpenNote = SIZE_MAX;
    const int base = kDifficultyBaseNote[difficulty];
    std::vector<ChartNote> notes;
    notes.reserve(events.size());
    std::size_t openByFret[kFretCount] = {kNoOpenNote, kNoOpenNote, kNoOpenNote, kNoOpenNote,
                                          kNoOpenNote};
    MarkerSpans forcedHammerOn;
    MarkerSpans forcedStrum;
    std::int32_t strumCounter = 0;
    SongClock clock(chart.tempoMap);
    for (const MidiEvent& event : events) {
        const double seconds = clock.advanceTo(event.tick);
        if (isMetaEvent(event))
            continue;
        if (event.data1 == base + kForcedHammerOnOffset)
            forcedHammerOn.toggle(event.tick);
        if (event.data1 == base + kForcedStrumOffset)
            forcedStrum.toggle(event.tick);
        if (event.data1 < base || event.data1 >= base + kFretCount)
            continue;
        // Any channel event on the fret's note number toggles it: a note-on with velocity 0
        // or a second note-on closes an open note like a note-off.
        const int fret = event.data1 - base;
        if (openByFret[fret] == kNoOpenNote) {
            openByFret[fret] = notes.size();
            appendNote(notes, fret, seconds, event.tick, strumCounter);
        } else {
            notes[openByFret[fret]].end = seconds;
            notes[openByFret[fret]].endTick = event.tick;
            openByFret[fret] = kNoOpenNote;
        }
    }
    // A note still open when its track ends lasts no time.
    for (std::size_t index : openByFret) {
        if (index != kNoOpenNote) {
            notes[index].end = notes[index].start;
            notes[index].endTick = notes[index].startTick;
        }
    }
    markHammerOns(notes, chart.ticksPerBeat);
    applyForcedMarks(notes, forcedHammerOn.spans(), forcedStrum.spans());
    notes.shrink_to_fit();
    return notes;
}

} // namespace

void buildNotes(Chart& chart, int difficulty)
{
    scanAvailability(chart);
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return;
    if (chart.format == ChartFormat::Text) {
        buildTextChartNotes(chart, difficulty);
        return;
    }
    chart.ticksPerBeat = chart.division;
    if (chart.tracks.size() < 2) {
        std::fprintf(chart.log, "Error loading MIDI\n");
        return;
    }
    buildTempoMap(chart);
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::vector<MidiEvent>* events = partEvents(chart, instrument);
        if (events == nullptr || !chart.available[instrument][difficulty])
            continue;
        chart.notes[instrument] = buildNoteList(chart, *events, difficulty);
        chart.lastIndex[instrument] = static_cast<std::int32_t>(chart.notes[instrument].size()) - 1;
    }
}

void delayNotes(Chart& chart, double seconds)
{
    if (seconds <= 0 || chart.tempoMap.empty() || chart.tempoMap[0].ticksPerSecond <= 0)
        return;
    const double ticks = std::round(seconds * chart.tempoMap[0].ticksPerSecond);
    if (ticks < 1 || ticks > kMaxDelayTicks)
        return;
    const auto delayTicks = static_cast<std::uint32_t>(ticks);
    const double delay = delayTicks / chart.tempoMap[0].ticksPerSecond;
    const auto later = [delayTicks](std::uint32_t tick) {
        return tick > UINT32_MAX - delayTicks ? UINT32_MAX : tick + delayTicks;
    };
    for (std::size_t i = 1; i < chart.tempoMap.size(); ++i) {
        chart.tempoMap[i].tick = later(chart.tempoMap[i].tick);
        chart.tempoMap[i].seconds += delay;
    }
    for (std::vector<ChartNote>& list : chart.notes) {
        for (ChartNote& note : list) {
            note.startTick = later(note.startTick);
            note.endTick = later(note.endTick);
            note.start += delay;
            note.end += delay;
        }
    }
    for (SectionMarker& marker : chart.sectionMarkers)
        marker.tick = later(marker.tick);
}

std::uint32_t nextNoteTick(Chart& chart, int row)
{
    if (row < 0 || row > kBothInstrumentsRow)
        return kNoMoreNotes;
    auto hasNote = [&chart](int list) {
        return static_cast<std::size_t>(chart.cursor[list]) < chart.notes[list].size();
    };
    int list = row;
    if (row == kBothInstrumentsRow) {
        if (hasNote(kGuitar) && hasNote(kBass)) {
            const std::uint32_t guitarTick = chart.notes[kGuitar][chart.cursor[kGuitar]].startTick;
            const std::uint32_t bassTick = chart.notes[kBass][chart.cursor[kBass]].startTick;
            list = guitarTick < bassTick ? kGuitar : kBass;
        } else {
            list = hasNote(kGuitar) ? kGuitar : kBass;
        }
    }
    if (!hasNote(list))
        return kNoMoreNotes;
    chart.lastRow = list;
    return chart.notes[list][chart.cursor[list]++].startTick;
}

} // namespace fbz
