/*
 * Turns a Song into a Standard MIDI File: a header, a tempo track and one track for each part.
 * partTrack makes events with absolute ticks, and trackChunk sorts them and converts the ticks to
 * deltas, so events may be added in any order. The bytes are gathered in memory and the file is
 * opened only after both parts pass the overlap check, so a refused song leaves an existing file
 * untouched.
 */
#include "tools/fbzsong/chart_writer.h"

#include "charts/chart.h"
#include "tools/fbzsong/reduction.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

namespace fbz::song
{
namespace
{

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kNoteOn = 0x90;
constexpr std::uint8_t kNoteOff = 0x80;
constexpr std::uint8_t kVelocity = 100;
constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kMetaTrackName = 0x03;
constexpr std::uint8_t kMetaEndOfTrack = 0x2F;
constexpr std::uint8_t kMetaTempo = 0x51;
constexpr std::uint8_t kMetaTimeSignature = 0x58;
constexpr std::uint16_t kFormatMultiTrack = 1;
constexpr std::uint16_t kTrackCount = 3;

// tick counts from the start of the song. bytes is a whole message with its status byte first and
// must not be empty, since the sort reads bytes[0].
struct Event {
    std::uint32_t tick;
    Bytes bytes;
};

// Most significant byte first, as MIDI files want. Bits above `size` bytes are dropped: 500000 in
// 3 bytes gives 07 A1 20, and a tempo must stay below 2^24.
void putBig(Bytes& out, std::uint32_t value, int size)
{
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Seven bits to a byte, highest group first, with the top bit set on all but the last: 480 becomes
// 83 60. The do loop gives zero its one byte, and five groups cover 32 bits.
void putVariableLength(Bytes& out, std::uint32_t value)
{
    std::uint8_t groups[5];
    int count = 0;
    do {
        groups[count++] = value & 0x7F;
        value >>= 7;
    } while (value != 0);
    while (count > 1)
        out.push_back(groups[--count] | 0x80);
    out.push_back(groups[0]);
}

Event meta(std::uint32_t tick, std::uint8_t type, const Bytes& data)
{
    Event event{tick, {kMeta, type}};
    putVariableLength(event.bytes, static_cast<std::uint32_t>(data.size()));
    event.bytes.insert(event.bytes.end(), data.begin(), data.end());
    return event;
}

Event trackName(const std::string& name)
{
    return meta(0, kMetaTrackName, Bytes(name.begin(), name.end()));
}

// Events in time order; at one tick every note-off comes before the note-ons, so a strum
// that starts where another ends on the same fret opens a new note.
Bytes trackChunk(std::vector<Event> events)
{
    // The sort is stable, so events that compare equal keep the order they were added in; the
    // track name stays ahead of notes that start at tick 0.
    std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) {
        if (a.tick != b.tick)
            return a.tick < b.tick;
        return (a.bytes[0] & 0xF0) == kNoteOff && (b.bytes[0] & 0xF0) != kNoteOff;
    });
    const std::uint32_t lastTick = events.empty() ? 0 : events.back().tick;
    events.push_back(meta(lastTick, kMetaEndOfTrack, {}));
    Bytes body;
    std::uint32_t previous = 0;
    for (const Event& event : events) {
        // The sort above keeps this difference from wrapping below zero. Ticks 0, 480, 480 are
        // written as 0, 480, 0.
        putVariableLength(body, event.tick - previous);
        body.insert(body.end(), event.bytes.begin(), event.bytes.end());
        previous = event.tick;
    }
    Bytes chunk = {'M', 'T', 'r', 'k'};
    putBig(chunk, static_cast<std::uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

Bytes tempoTrack(const Song& song)
{
    std::vector<Event> events = {trackName("Tempo")};
    const Bytes fourFour = {4, 2, 24, 8}; // 4/4, a click per quarter note
    events.push_back(meta(0, kMetaTimeSignature, fourFour));
    for (const TempoChange& change : song.tempo) {
        Bytes micros;
        putBig(micros, change.microsPerBeat, 3);
        events.push_back(meta(change.tick, kMetaTempo, micros));
    }
    return trackChunk(events);
}

bool partTrack(const std::vector<PartNote>& part, const std::string& name, Bytes& chunk,
               std::string& error)
{
    std::vector<Event> events = {trackName(name)};
    for (int difficulty = 0; difficulty < kDifficultyCount; ++difficulty) {
        const std::uint8_t base = kDifficultyBaseNote[difficulty];
        const std::vector<PartNote> notes = reduceForDifficulty(part, difficulty);
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const PartNote& note = notes[i];
            // Checked for each difficulty after its reduction, and only between neighbours, so the
            // notes must be in tick order. A strum may start exactly where the last one ends: 480
            // plus 60 allows 540 but refuses 539.
            if (i + 1 < notes.size() && notes[i + 1].tick < note.tick + note.chartTicks) {
                error = name + " has strums that overlap at tick " + std::to_string(note.tick);
                return false;
            }
            for (int fret : note.frets) {
                const std::uint8_t key = static_cast<std::uint8_t>(base + fret);
                events.push_back({note.tick, {kNoteOn, key, kVelocity}});
                events.push_back({note.tick + note.chartTicks, {kNoteOff, key, 0}});
            }
        }
    }
    chunk = trackChunk(events);
    return true;
}

} // namespace

bool writeChart(const Song& song, const std::string& path, std::string& error)
{
    Bytes file = {'M', 'T', 'h', 'd'};
    putBig(file, 6, 4);
    putBig(file, kFormatMultiTrack, 2);
    // The count must equal the number of chunks appended below.
    putBig(file, kTrackCount, 2);
    putBig(file, kTicksPerBeat, 2);
    Bytes guitar, bass;
    if (!partTrack(song.guitar, "Guitar", guitar, error) ||
        !partTrack(song.bass, "Bass", bass, error))
        return false;
    for (const Bytes& chunk : {tempoTrack(song), guitar, bass})
        file.insert(file.end(), chunk.begin(), chunk.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Closed before the test, so that a failure while the last buffered bytes are flushed is also
    // reported.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace fbz::song
