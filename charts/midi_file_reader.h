#pragma once
// A small Standard MIDI File reader: header, track chunks, variable-length delta times,
// running status, meta and sysex events. It yields each track's events in file order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

constexpr std::uint8_t kMetaStatus = 0xFF;
constexpr std::uint8_t kMetaText = 0x01;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaSetTempo = 0x51;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kSysexStatus = 0xF0;
constexpr std::uint8_t kSysexEscapeStatus = 0xF7;

// The longest track name kept; part names are far shorter.
constexpr std::size_t kTrackNameLength = 64;
// The longest Text event kept; longer texts are cut.
constexpr std::size_t kMidiTextLength = 128;

// Tempo of 120 beats per minute in the beats-per-minute x 32 form.
constexpr std::uint16_t kDefaultTempoValue = 3840;

// One event of a track. Channel events keep their status and up to two data bytes; meta
// events have status 0xFF and their type as data1; sysex events keep their status and carry
// no data bytes (a sysex payload is not a note number). A Set Tempo event also carries its
// tempo as beats per minute x 32.
struct MidiEvent {
    std::uint32_t tick = 0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
    std::uint16_t tempoValue = 0;
};

inline bool isMetaEvent(const MidiEvent& event)
{
    return event.status == kMetaStatus;
}

// A Text meta event's tick and text, cut to kMidiTextLength bytes.
struct MidiText {
    std::uint32_t tick = 0;
    std::string text;
};

struct MidiFileHeader {
    std::uint16_t format = 0;
    std::uint16_t trackCount = 0;
    std::uint16_t division = 0; // ticks per quarter note; the top bit marks the SMPTE form
};

enum class TrackReadResult {
    Read,    // the track was read to its End of Track event or its chunk's end
    Faulty,  // a malformed or cut-off event; the events before it were kept
    NoTrack, // no further track chunk in the file
};

// Converts a Set Tempo value (microseconds per quarter note) into beats per minute x 32:
// single-precision 1,000,000 / u x 60 x 32, truncated, clamped to 16 bits; u = 0 counts as 1.
std::uint16_t tempoValueFromMicroseconds(std::uint32_t microsecondsPerBeat);

class MidiFileReader
{
  public:
    // The bytes must outlive the reader.
    MidiFileReader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    // False when the file does not start with a complete header chunk.
    bool readHeader(MidiFileHeader& header);

    // Reads the next track chunk, skipping chunks of other types, appending its events;
    // `name`, when given, receives the text of the track's first Track Name event (empty
    // without one), cut to kTrackNameLength bytes; `texts`, when given, receives its Text
    // events.
    TrackReadResult readTrack(std::vector<MidiEvent>& events, std::string* name = nullptr,
                              std::vector<MidiText>* texts = nullptr);

  private:
    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace fbz
