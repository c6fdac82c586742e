#pragma once

// Standard MIDI Files and temporary song folders made in code for the tests.
#include "tests/support/temp_dir.h"

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

namespace fbz::test
{

// One track chunk, events appended in tick order.
class TrackBuilder
{
  public:
    // Appends an event at an absolute tick with its raw bytes (status included or not).
    TrackBuilder& event(std::uint32_t tick, std::initializer_list<std::uint8_t> bytes);
    TrackBuilder& noteOn(std::uint32_t tick, std::uint8_t note, std::uint8_t velocity = 100);
    TrackBuilder& noteOff(std::uint32_t tick, std::uint8_t note);
    // A note-on at `start` and its note-off at `end`.
    TrackBuilder& note(std::uint32_t start, std::uint32_t end, std::uint8_t note);
    TrackBuilder& tempo(std::uint32_t tick, std::uint32_t microsecondsPerBeat);
    // A Track Name meta event.
    TrackBuilder& trackName(std::uint32_t tick, const std::string& name);
    // A Text meta event.
    TrackBuilder& text(std::uint32_t tick, const std::string& text);
    // A meta event of `type` holding `text`.
    TrackBuilder& metaText(std::uint32_t tick, std::uint8_t type, const std::string& text);
    TrackBuilder& endOfTrack(std::uint32_t tick);
    // Raw bytes appended without a delta time.
    TrackBuilder& raw(std::initializer_list<std::uint8_t> bytes);

    const std::vector<std::uint8_t>& data() const { return data_; }

  private:
    std::vector<std::uint8_t> data_;
    std::uint32_t lastTick_ = 0;
};

std::vector<std::uint8_t> headerChunk(std::uint16_t trackCount, std::uint16_t division,
                                      std::uint16_t format = 1);
std::vector<std::uint8_t> trackChunk(const TrackBuilder& track);
// A whole file: header with as many tracks as given, then the tracks.
std::vector<std::uint8_t> midiFile(std::uint16_t division, const std::vector<TrackBuilder>& tracks);
// Track 0 with one Set Tempo of 120 beats per minute at tick 0.
TrackBuilder tempoTrack120();

using fbz::test::TempDir;

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> readBytes(const std::string& path);

// A temporary stream that collects log lines.
class CapturedLog
{
  public:
    CapturedLog();
    ~CapturedLog();
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    std::FILE* stream() const { return file_; }
    std::string text() const;

  private:
    std::FILE* file_;
};

} // namespace fbz::test
