#include "charts/chart.h"

#include <fstream>
#include <iterator>

namespace fbz
{
namespace
{

constexpr std::uint16_t kSmpteDivisionFlag = 0x8000;

std::vector<std::uint8_t> readFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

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

Chart::Chart(const std::uint8_t* bytes, std::size_t size, const std::string& path,
             std::FILE* errorLog)
    : log(errorLog)
{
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
    for (int i = 0; i < header.trackCount; ++i) {
        std::vector<MidiEvent> events;
        const TrackReadResult result = reader.readTrack(events);
        if (result != TrackReadResult::NoTrack)
            tracks.push_back(std::move(events));
        if (result != TrackReadResult::Read) {
            std::fprintf(log, "Error while trying to parse Midi file %s\n", path.c_str());
            return;
        }
    }
}

void scanAvailability(Chart& chart)
{
    for (auto& row : chart.available) {
        for (bool& flag : row)
            flag = false;
    }
    for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
        const std::size_t track = static_cast<std::size_t>(instrument) + 1;
        if (chart.tracks.size() <= track)
            continue;
        for (const MidiEvent& event : chart.tracks[track]) {
            if (isMetaEvent(event))
                continue;
            const int difficulty = difficultyOfNote(event.data1);
            if (difficulty >= 0)
                chart.available[instrument][difficulty] = true;
        }
    }
}

} // namespace fbz
