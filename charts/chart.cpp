/*
 * Turns the bytes of a song file into a Chart. The path's ending picks the format: a text chart
 * goes whole to parseTextChart, while a MIDI file is read track by track, after which the track
 * names decide where each instrument's part is and the EVENTS track yields the section markers.
 * partEvents resolves that choice for scanAvailability, which marks the instrument and difficulty
 * pairs that have notes. The two tempo conversions are inverses of each other and need a tempo map
 * that is already built.
 */
#include "charts/chart.h"

#include "charts/section_markers.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace fbz
{
namespace
{

constexpr std::uint16_t kSmpteDivisionFlag = 0x8000;

// A file that cannot be opened gives the same empty vector as an empty file. For a MIDI path
// readHeader then fails on the size alone, so a missing file is logged as one without tracks.
std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// The names that mark a part, compared without case and surrounding blanks.
const char* const kPartNames[kInstrumentCount] = {"PART GUITAR", "PART BASS"};

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Only trackName is trimmed and upper-cased, so partName must be in capitals without outer blanks.
// A space, "Part Guitar" and a tab give first = 1 and last = 12, and the 11 characters between
// them match "PART GUITAR".
bool namesPart(const std::string& trackName, const char* partName)
{
    std::size_t first = 0;
    std::size_t last = trackName.size();
    while (first < last && isBlank(trackName[first]))
        ++first;
    while (last > first && isBlank(trackName[last - 1]))
        --last;
    const std::size_t length = std::strlen(partName);
    if (last - first != length)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = trackName[first + i];
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != partName[i])
            return false;
    }
    return true;
}

// A file of one track holds the tempo map and the guitar part in it: the tempo events stay
// in track 0 and the others become track 1, as in a file of two tracks.
void splitSingleTrack(Chart& chart)
{
    std::vector<MidiEvent> tempo;
    std::vector<MidiEvent> part;
    for (const MidiEvent& event : chart.tracks[0])
        (isMetaEvent(event) && event.data1 == kMetaSetTempo ? tempo : part).push_back(event);
    chart.tracks = {std::move(tempo), std::move(part)};
    chart.trackNames.resize(chart.tracks.size());
}

// After a split, track 1 has an empty name, so the default positions stay: guitar on track 1 and
// bass on track 2, which does not exist and makes partEvents return null.
void assignPartTracks(Chart& chart)
{
    if (chart.tracks.size() == 1)
        splitSingleTrack(chart);
    for (std::size_t track = 1; track < chart.trackNames.size(); ++track) {
        for (const char* name : kPartNames)
            chart.namedParts = chart.namedParts || namesPart(chart.trackNames[track], name);
    }
    if (!chart.namedParts)
        return;
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        // One named part drops the default positions of both instruments: with only "PART BASS" in
        // the file, the guitar gets no track rather than track 1.
        chart.partTrack[instrument] = kNoPartTrack;
        // The first track of that name holds the part.
        for (std::size_t track = chart.trackNames.size(); track-- > 1;) {
            // The walk runs from the last track down to track 1 and each match overwrites the one
            // before: with the name on tracks 2 and 5, 5 is stored first and 2 replaces it.
            if (namesPart(chart.trackNames[track], kPartNames[instrument]))
                chart.partTrack[instrument] = static_cast<std::int32_t>(track);
        }
    }
}

const char* const kEventsTrackName = "EVENTS";

void readSectionMarkers(Chart& chart, const std::vector<std::vector<MidiText>>& texts)
{
    // After a split trackNames has two entries while texts still has one, so both sizes bound the
    // loop.
    for (std::size_t track = 1; track < chart.trackNames.size() && track < texts.size(); ++track) {
        if (!namesPart(chart.trackNames[track], kEventsTrackName))
            continue;
        for (const MidiText& text : texts[track]) {
            std::string name;
            if (parseSectionMarker(text.text, &name))
                chart.sectionMarkers.push_back({text.tick, name});
        }
        return;
    }
}

// The ranges are 60-64, 72-76, 84-88 and 96-100. A note between them, such as 65, gives -1.
int difficultyOfNote(std::uint8_t note)
{
    for (int d = 0; d < kDifficultyCount; ++d) {
        if (note >= kDifficultyBaseNote[d] && note < kDifficultyBaseNote[d] + kFretCount)
            return d;
    }
    return -1;
}

} // namespace

Chart::Chart(const std::string& path, std::FILE* errorLog) : log(errorLog)
{
    const std::vector<std::uint8_t> bytes = readFileBytes(path);
    *this = Chart(bytes.data(), bytes.size(), path, errorLog);
}

ChartFormat chartFormatOfPath(const std::string& path)
{
    const std::string textExtension = ".chart";
    // The size is compared first because the subtraction would wrap for a shorter path. Case
    // counts: a path ending in ".CHART" is taken as MIDI.
    const bool text =
        path.size() >= textExtension.size() &&
        path.compare(path.size() - textExtension.size(), textExtension.size(), textExtension) == 0;
    return text ? ChartFormat::Text : ChartFormat::Midi;
}

bool chartReadable(const Chart& chart)
{
    return chart.format == ChartFormat::Text ? chart.text.read : !chart.tracks.empty();
}

Chart::Chart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
             std::FILE* errorLog)
    : log(errorLog), format(chartFormatOfPath(path))
{
    if (format == ChartFormat::Text) {
        text = parseTextChart(bytes, size, path, log);
        division = text.resolution;
        return;
    }
    MidiFileReader reader(bytes, size);
    MidiFileHeader header;
    const bool headerRead = reader.readHeader(header);
    // A division of 0 or in SMPTE form has no ticks per beat to time notes with.
    const bool divisionUsable =
        headerRead && header.division != 0 && (header.division & kSmpteDivisionFlag) == 0;
    // Kept also for a file without tracks: its header was read.
    if (divisionUsable)
        division = header.division;
    if (!headerRead || header.trackCount == 0) {
        std::fprintf(log, "No Tracks\n");
        std::fprintf(log, "Error while trying to parse Midi file %s\n", path.c_str());
        return;
    }
    if (!divisionUsable) {
        std::fprintf(log, "Error while trying to parse Midi file %s\n", path.c_str());
        return;
    }
    std::vector<std::vector<MidiText>> texts;
    for (int i = 0; i < header.trackCount; ++i) {
        std::vector<MidiEvent> events;
        std::string name;
        std::vector<MidiText> trackTexts;
        const TrackReadResult result = reader.readTrack(events, &name, &trackTexts);
        // The three vectors grow together, so one index means the same track in each. A faulty
        // track is added too, with the events before its fault.
        if (result != TrackReadResult::NoTrack) {
            tracks.push_back(std::move(events));
            trackNames.push_back(std::move(name));
            texts.push_back(std::move(trackTexts));
        }
        // Running out of track chunks before the header's count is reached ends the loop in the
        // same way as a faulty track; tracks after a fault are not read.
        if (result != TrackReadResult::Read) {
            std::fprintf(log, "Error while trying to parse Midi file %s\n", path.c_str());
            break;
        }
    }
    assignPartTracks(*this);
    readSectionMarkers(*this, texts);
}

// The map must be sorted by tick. With entries {0 s, 960 ticks/s, tick 0} and {2 s, 480 ticks/s,
// tick 1920}, tick 2400 falls in the second: 2 + 480 / 480 = 3 s. Tick 1920 itself already uses
// the second entry.
double secondsAtTick(const std::vector<TempoEntry>& tempoMap, double tick)
{
    // Every tempo change before a tick counts, however many lie between two notes.
    auto after =
        std::upper_bound(tempoMap.begin() + 1, tempoMap.end(), tick,
                         [](double value, const TempoEntry& entry) { return value < entry.tick; });
    const TempoEntry& entry = *(after - 1);
    return entry.seconds + (tick - entry.tick) / entry.ticksPerSecond;
}

double tickAtSeconds(const std::vector<TempoEntry>& tempoMap, double seconds)
{
    auto after = std::upper_bound(
        tempoMap.begin() + 1, tempoMap.end(), seconds,
        [](double value, const TempoEntry& entry) { return value < entry.seconds; });
    // The search starts at the second entry, so there is one before `after` even for a time below
    // 0.
    const TempoEntry& entry = *(after - 1);
    return entry.tick + (seconds - entry.seconds) * entry.ticksPerSecond;
}

const std::vector<MidiEvent>* partEvents(const Chart& chart, int instrument)
{
    const std::int32_t track = chart.partTrack[instrument];
    if (track == kNoPartTrack || static_cast<std::size_t>(track) >= chart.tracks.size())
        return nullptr;
    return &chart.tracks[static_cast<std::size_t>(track)];
}

void scanAvailability(Chart& chart)
{
    for (auto& row : chart.available) {
        for (bool& flag : row)
            flag = false;
    }
    if (chart.format == ChartFormat::Text) {
        for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
            for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
                chart.available[instrument][difficulty] =
                    !chart.text.parts[instrument][difficulty].notes.empty();
            }
        }
        return;
    }
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::vector<MidiEvent>* events = partEvents(chart, instrument);
        if (events == nullptr)
            continue;
        for (const MidiEvent& event : *events) {
            // A meta event's data1 is its type, which can look like a note: Time Signature, 0x58,
            // is 88 and would mark difficulty 2 as available.
            if (isMetaEvent(event))
                continue;
            const int difficulty = difficultyOfNote(event.data1);
            if (difficulty >= 0)
                chart.available[instrument][difficulty] = true;
        }
    }
}

} // namespace fbz
