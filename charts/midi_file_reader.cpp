/*
 * Reads a Standard MIDI File from memory, chunk by chunk. readHeader checks the header chunk and
 * leaves pos_ behind it; each readTrack call then moves on to the next track chunk and gives its
 * byte range to a new TrackParser, so ticks and running status start afresh in every track. The
 * parser turns delta times into absolute ticks and checks each read against the chunk's end, so a
 * malformed event ends the track with the events before it kept.
 */
#include "charts/midi_file_reader.h"

#include <cstring>

namespace fbz
{
namespace
{

constexpr std::size_t kChunkHeaderSize = 8;
constexpr std::size_t kHeaderBodySize = 6;
// Four groups of 7 bits hold at most 0x0FFFFFFF.
constexpr int kMaxVariableLengthBytes = 4;

std::uint32_t readBigEndian(const std::uint8_t* p, int count)
{
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 8) | p[i];
    return value;
}

// Reads the events of one track chunk's data, [pos, end).
class TrackParser
{
  public:
    TrackParser(const std::uint8_t* bytes, std::size_t pos, std::size_t end, std::string* name,
                std::vector<MidiText>* texts)
        : bytes_(bytes), pos_(pos), end_(end), name_(name), texts_(texts)
    {
    }

    TrackReadResult parse(std::vector<MidiEvent>& events)
    {
        while (pos_ < end_) {
            std::uint32_t delta = 0;
            if (!readVariableLength(delta))
                return TrackReadResult::Faulty;
            // Ticks are absolute and 32 bits wide; a sum that would wrap counts as a fault, so
            // ticks never decrease within a track.
            if (delta > UINT32_MAX - tick_)
                return TrackReadResult::Faulty;
            tick_ += delta;
            MidiEvent event;
            event.tick = tick_;
            if (!readEvent(event))
                return TrackReadResult::Faulty;
            // Added only once it is read whole. The End of Track event is stored as well, and any
            // bytes after it in the chunk are ignored.
            events.push_back(event);
            if (isMetaEvent(event) && event.data1 == kMetaEndOfTrack)
                return TrackReadResult::Read;
        }
        // Data that ends on an event boundary without End of Track ends the track there.
        return TrackReadResult::Read;
    }

  private:
    bool readByte(std::uint8_t& value)
    {
        if (pos_ >= end_)
            return false;
        value = bytes_[pos_++];
        return true;
    }

    // Each byte gives 7 bits, highest group first, and its top bit says that another follows: 0x83
    // 0x60 is 3 * 128 + 96 = 480. A fourth byte that still has the top bit set is a fault.
    bool readVariableLength(std::uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < kMaxVariableLengthBytes; ++i) {
            std::uint8_t byte = 0;
            if (!readByte(byte))
                return false;
            value = (value << 7) | (byte & 0x7F);
            if ((byte & 0x80) == 0)
                return true;
        }
        return false;
    }

    bool skip(std::uint32_t length)
    {
        // Compared with what is left, since pos_ + length could wrap where size_t has 32 bits.
        if (length > end_ - pos_)
            return false;
        pos_ += length;
        return true;
    }

    bool readEvent(MidiEvent& event)
    {
        std::uint8_t first = 0;
        if (!readByte(first))
            return false;
        std::uint8_t status = first;
        if (first < 0x80) {
            // Running status, which real files also keep across meta and sysex events.
            if (runningStatus_ == 0)
                return false;
            status = runningStatus_;
            // The byte was already the first data byte, so it is put back. After 0x90 0x3C 0x64,
            // an event starting with 0x40 becomes status 0x90 with data1 0x40.
            --pos_;
        }
        event.status = status;
        if (status == kMetaStatus)
            return readMeta(event);
        if (status == kSysexStatus || status == kSysexEscapeStatus) {
            std::uint32_t length = 0;
            return readVariableLength(length) && skip(length);
        }
        if (status >= 0xF0)
            return false; // system common and real-time messages do not occur in files
        // Only channel events get here; meta and sysex events returned earlier and left the
        // running status alone.
        runningStatus_ = status;
        const std::uint8_t kind = status & 0xF0;
        // Program Change (0xC0) and Channel Pressure (0xD0) carry one data byte, so their data2
        // stays 0.
        const int dataCount = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (!readByte(event.data1) || event.data1 >= 0x80)
            return false;
        if (dataCount == 2 && (!readByte(event.data2) || event.data2 >= 0x80))
            return false;
        return true;
    }

    // The length is checked before the payload is touched, and pos_ moves by all of it at the end,
    // even when the name or text kept was cut.
    bool readMeta(MidiEvent& event)
    {
        std::uint32_t length = 0;
        if (!readByte(event.data1) || !readVariableLength(length) || length > end_ - pos_)
            return false;
        if (event.data1 == kMetaSetTempo) {
            // A short Set Tempo event is read from the bytes it has.
            const int count = length < 3 ? static_cast<int>(length) : 3;
            event.tempoValue = tempoValueFromMicroseconds(readBigEndian(bytes_ + pos_, count));
        } else if (event.data1 == kMetaTrackName && name_ != nullptr && !named_) {
            // Set even when the name is empty, so a later Track Name event cannot replace the
            // first.
            named_ = true;
            const std::size_t kept = length < kTrackNameLength ? length : kTrackNameLength;
            name_->assign(reinterpret_cast<const char*>(bytes_ + pos_), kept);
        } else if (event.data1 == kMetaText && texts_ != nullptr) {
            const std::size_t kept = length < kMidiTextLength ? length : kMidiTextLength;
            texts_->push_back(
                {event.tick, std::string(reinterpret_cast<const char*>(bytes_ + pos_), kept)});
        }
        pos_ += length;
        return true;
    }

    const std::uint8_t* bytes_;
    std::size_t pos_;
    std::size_t end_;
    std::uint32_t tick_ = 0;
    std::uint8_t runningStatus_ = 0;
    std::string* name_;
    std::vector<MidiText>* texts_;
    bool named_ = false;
};

} // namespace

// 500,000 microseconds give 2 x 60 x 32 = 3840. The limit comes before the cast because converting
// a float that does not fit 16 bits is undefined; 29,297 microseconds or fewer reach it.
std::uint16_t tempoValueFromMicroseconds(std::uint32_t microsecondsPerBeat)
{
    const float u = static_cast<float>(microsecondsPerBeat == 0 ? 1 : microsecondsPerBeat);
    float value = 1000000.0f / u;
    value = value * 60.0f;
    value = value * 32.0f;
    if (value >= 65535.0f)
        return 65535;
    return static_cast<std::uint16_t>(value);
}

bool MidiFileReader::readHeader(MidiFileHeader& header)
{
    if (size_ < kChunkHeaderSize + kHeaderBodySize || std::memcmp(bytes_, "MThd", 4) != 0)
        return false;
    const std::uint32_t length = readBigEndian(bytes_ + 4, 4);
    if (length < kHeaderBodySize || length > size_ - kChunkHeaderSize)
        return false;
    const std::uint8_t* body = bytes_ + kChunkHeaderSize;
    header.format = static_cast<std::uint16_t>(readBigEndian(body, 2));
    header.trackCount = static_cast<std::uint16_t>(readBigEndian(body + 2, 2));
    header.division = static_cast<std::uint16_t>(readBigEndian(body + 4, 2));
    // Uses the declared length, so a header longer than the six bytes read here is skipped whole.
    pos_ = kChunkHeaderSize + length;
    return true;
}

TrackReadResult MidiFileReader::readTrack(std::vector<MidiEvent>& events, std::string* name,
                                          std::vector<MidiText>* texts)
{
    if (name != nullptr)
        name->clear();
    while (pos_ < size_ && size_ - pos_ >= kChunkHeaderSize) {
        const std::uint8_t* chunk = bytes_ + pos_;
        // Held in 64 bits so that adding dataStart cannot wrap. In a file of 100 bytes, a chunk at
        // 14 that declares 200 has its data at 22 and a declared end of 222, so pos_ becomes 100.
        const std::uint64_t length = readBigEndian(chunk + 4, 4);
        const std::size_t dataStart = pos_ + kChunkHeaderSize;
        const std::uint64_t declaredEnd = dataStart + length;
        // Some files declare a length that runs past the file's end: the events that are
        // there are read, and the file has no chunk after this one.
        pos_ = declaredEnd < size_ ? static_cast<std::size_t>(declaredEnd) : size_;
        if (std::memcmp(chunk, "MTrk", 4) != 0)
            continue;
        // pos_ already stands behind this chunk, so the next call starts at the following one even
        // if this track is faulty.
        return TrackParser(bytes_, dataStart, pos_, name, texts).parse(events);
    }
    pos_ = size_;
    return TrackReadResult::NoTrack;
}

} // namespace fbz
