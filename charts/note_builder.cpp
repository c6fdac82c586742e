// Turns the tracks of a chart into the tempo map and the timed note lists of one difficulty.
#include "charts/chart.h"

namespace fbz
{
namespace
{

constexpr int kTempoDivisor = 1920; // beats per minute x 32, times 60 seconds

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
        TempoEntry entry;
        entry.ticksPerSecond = ticksPerSecondOf(event.tempoValue, chart.ticksPerBeat);
        if (!chart.tempoMap.empty()) {
            const TempoEntry& previous = chart.tempoMap.back();
            entry.tick = event.tick;
            entry.seconds = previous.seconds + (static_cast<double>(event.tick) - previous.tick) /
                                                   previous.ticksPerSecond;
        }
        chart.tempoMap.push_back(entry);
    }
    // Without any tempo the file's default of 120 beats per minute holds from tick 0.
    if (chart.tempoMap.empty()) {
        TempoEntry entry;
        entry.ticksPerSecond = ticksPerSecondOf(kDefaultTempoValue, chart.ticksPerBeat);
        chart.tempoMap.push_back(entry);
    }
    chart.lastTempoIndex = static_cast<std::int32_t>(chart.tempoMap.size()) - 1;
}

std::int64_t gapBefore(const std::vector<ChartNote>& notes, std::size_t k)
{
    return static_cast<std::int64_t>(notes[k].startTick) - notes[k - 1].endTick;
}

// A preceding chord that holds the note's fret makes the note need a strum.
bool precedingChordHoldsFret(const std::vector<ChartNote>& notes, std::size_t k)
{
    for (std::size_t j = k - 1; j >= 1 && notes[j].inChord; --j) {
        if (notes[j].fret == notes[k].fret)
            return true;
    }
    return false;
}

void markHammerOns(std::vector<ChartNote>& notes, int ticksPerBeat)
{
    const std::int64_t threshold = ticksPerBeat / 3;
    const std::size_t n = notes.size();
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const ChartNote& previous = notes[k - 1];
        ChartNote& note = notes[k];
        if (note.startTick == previous.startTick || note.startTick == notes[k + 1].startTick ||
            gapBefore(notes, k) > threshold || note.fret == previous.fret)
            continue;
        if (previous.inChord && precedingChordHoldsFret(notes, k))
            continue;
        note.hammerOn = true;
    }
    if (n >= 2) {
        const ChartNote& previous = notes[n - 2];
        ChartNote& last = notes[n - 1];
        last.hammerOn = last.startTick != previous.startTick &&
                        gapBefore(notes, n - 1) <= threshold && !previous.inChord &&
                        last.fret != previous.fret;
    }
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

void appendNote(std::vector<ChartNote>& notes, int fret, double seconds, std::uint32_t tick,
                std::int32_t& strumCounter)
{
    ChartNote note;
    note.start = seconds;
    note.startTick = tick;
    note.fret = static_cast<std::uint8_t>(fret);
    if (notes.empty()) {
        note.chordIndex = 0;
        strumCounter = 1;
    } else if (notes.back().start == seconds) {
        note.chordIndex = notes.back().chordIndex;
        note.inChord = true;
        notes.back().inChord = true;
    } else {
        note.chordIndex = strumCounter++;
    }
    notes.push_back(note);
}

std::vector<ChartNote> buildNoteList(const Chart& chart, const std::vector<MidiEvent>& events,
                                     int difficulty)
{
    constexpr std::size_t kNoOpenNote = SIZE_MAX;
    const int base = kDifficultyBaseNote[difficulty];
    std::vector<ChartNote> notes;
    notes.reserve(events.size());
    std::size_t openByFret[kFretCount] = {kNoOpenNote, kNoOpenNote, kNoOpenNote, kNoOpenNote,
                                          kNoOpenNote};
    std::int32_t strumCounter = 0;
    SongClock clock(chart.tempoMap);
    for (const MidiEvent& event : events) {
        const double seconds = clock.advanceTo(event.tick);
        if (isMetaEvent(event) || event.data1 < base || event.data1 >= base + kFretCount)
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
    notes.shrink_to_fit();
    return notes;
}

} // namespace

void buildNotes(Chart& chart, int difficulty)
{
    scanAvailability(chart);
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return;
    chart.ticksPerBeat = chart.division;
    if (chart.tracks.size() < 2) {
        std::fprintf(chart.log, "Error loading MIDI\n");
        return;
    }
    buildTempoMap(chart);
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::size_t track = static_cast<std::size_t>(instrument) + 1;
        if (track >= chart.tracks.size() || !chart.available[instrument][difficulty])
            continue;
        chart.notes[instrument] = buildNoteList(chart, chart.tracks[track], difficulty);
        chart.lastIndex[instrument] = static_cast<std::int32_t>(chart.notes[instrument].size()) - 1;
    }
}

std::uint32_t nextNoteTick(Chart& chart, int row)
{
    if (row < 0 || row > 2)
        return kNoMoreNotes;
    auto hasNote = [&chart](int list) {
        return static_cast<std::size_t>(chart.cursor[list]) < chart.notes[list].size();
    };
    int list = row;
    if (row == 2) {
        if (hasNote(0) && hasNote(1)) {
            const std::uint32_t tick0 = chart.notes[0][chart.cursor[0]].startTick;
            const std::uint32_t tick1 = chart.notes[1][chart.cursor[1]].startTick;
            list = tick0 < tick1 ? 0 : 1;
        } else {
            list = hasNote(0) ? 0 : 1;
        }
    }
    if (!hasNote(list))
        return kNoMoreNotes;
    chart.lastRow = list;
    return chart.notes[list][chart.cursor[list]++].startTick;
}

} // namespace fbz
