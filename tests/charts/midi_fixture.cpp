/*
 * Writes MIDI files byte by byte for tests and captures what the code under test logs. A
 * TrackBuilder takes events at absolute ticks and stores each as a delta from the one before;
 * headerChunk and trackChunk put the chunk heads on, and midiFile joins them. The chunk functions
 * add no End of Track by themselves, so a test can leave it out to make a faulty file.
 */
#include "midi_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <stdlib.h>

namespace fbz::test
{
namespace
{

// Splits the value into 7-bit groups, lowest first, and writes them in reverse, with the top bit
// set on each byte but the last. 200 gives the groups 0x48 and 0x01 and so the bytes 0x81 0x48.
// Zero still yields one byte, and five groups are enough for 32 bits.
void appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count > 0) {
        --count;
        out.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0)));
    }
}

// 480 in two bytes becomes 0x01 0xE0; bits above the given width are dropped.
void appendBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

TrackBuilder& TrackBuilder::event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes)
{
    // An earlier tick would make the unsigned difference wrap to a huge delta.
    if (tick < lastTick_)
        throw std::logic_error("track events must be added in tick order");
    appendVariableLength(data_, tick - lastTick_);
    lastTick_ = tick;
    data_.insert(data_.end(), bytes);
    return *this;
}

TrackBuilder& TrackBuilder::metaText(std::uint32_t tick, std::uint8_t type, const std::string& text)
{
    event(tick, {0xFF, type});
    // Length and text go straight into data_, as part of the event just begun.
    appendVariableLength(data_, static_cast<std::uint32_t>(text.size()));
    data_.insert(data_.end(), text.begin(), text.end());
    return *this;
}

TrackBuilder& TrackBuilder::trackName(std::uint32_t tick, const std::string& name)
{
    return metaText(tick, 0x03, name);
}

TrackBuilder& TrackBuilder::text(std::uint32_t tick, const std::string& text)
{
    return metaText(tick, 0x01, text);
}

TrackBuilder& TrackBuilder::noteOn(std::uint32_t tick, std::uint8_t note, std::uint8_t velocity)
{
    return event(tick, {0x90, note, velocity});
}

TrackBuilder& TrackBuilder::noteOff(std::uint32_t tick, std::uint8_t note)
{
    return event(tick, {0x80, note, 64});
}

TrackBuilder& TrackBuilder::note(std::uint32_t start, std::uint32_t end, std::uint8_t note)
{
    return noteOn(start, note).noteOff(end, note);
}

// The tempo takes three bytes: 500000 is 0x07A120 and gives 07 A1 20. Bits above the 24th are
// lost.
TrackBuilder& TrackBuilder::tempo(std::uint32_t tick, std::uint32_t microsecondsPerBeat)
{
    return event(tick, {0xFF, 0x51, 0x03, static_cast<std::uint8_t>(microsecondsPerBeat >> 16),
                        static_cast<std::uint8_t>(microsecondsPerBeat >> 8),
                        static_cast<std::uint8_t>(microsecondsPerBeat)});
}

TrackBuilder& TrackBuilder::endOfTrack(std::uint32_t tick)
{
    return event(tick, {0xFF, 0x2F, 0x00});
}

// lastTick_ stays as it was, so the bytes must bring their own delta, and a later event() does not
// count the ticks they add.
TrackBuilder& TrackBuilder::raw(std::initializer_list<std::uint8_t> bytes)
{
    data_.insert(data_.end(), bytes);
    return *this;
}

std::vector<std::uint8_t> headerChunk(std::uint16_t trackCount, std::uint16_t division,
                                      std::uint16_t format)
{
    std::vector<std::uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    appendBigEndian(out, format, 2);
    appendBigEndian(out, trackCount, 2);
    appendBigEndian(out, division, 2);
    return out;
}

std::vector<std::uint8_t> trackChunk(const TrackBuilder& track)
{
    std::vector<std::uint8_t> out = {'M', 'T', 'r', 'k'};
    appendBigEndian(out, static_cast<std::uint32_t>(track.data().size()), 4);
    out.insert(out.end(), track.data().begin(), track.data().end());
    return out;
}

std::vector<std::uint8_t> midiFile(std::uint16_t division, const std::vector<TrackBuilder>& tracks)
{
    std::vector<std::uint8_t> out =
        headerChunk(static_cast<std::uint16_t>(tracks.size()), division);
    for (const TrackBuilder& track : tracks) {
        const std::vector<std::uint8_t> chunk = trackChunk(track);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

TrackBuilder tempoTrack120()
{
    TrackBuilder track;
    track.tempo(0, 500000).endOfTrack(0);
    return track;
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as empty, without an error.
std::vector<std::uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

CapturedLog::CapturedLog() : file_(std::tmpfile()) {}

CapturedLog::~CapturedLog()
{
    std::fclose(file_);
}

// Returns everything logged so far, not just the newest part. The flush brings buffered writes
// into the file before the rewind; the final seek puts later writes at the end, and C requires
// such a repositioning between reading and writing one stream.
std::string CapturedLog::text() const
{
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    int c;
    while ((c = std::fgetc(file_)) != EOF)
        text.push_back(static_cast<char>(c));
    std::fseek(file_, 0, SEEK_END);
    return text;
}

} // namespace fbz::test
