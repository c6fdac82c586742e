#pragma once
// What a program played, heard from outside: OpenAL Soft's wave backend writes the mixed
// output to a WAV file in real time, one sample per sample of time since the device opened.
// Read as it grows, the file tells when each sound was heard: frame n of the file was heard
// at the wall time the output started plus n / rate.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace fbz::test
{

// Writes an OpenAL Soft configuration (for ALSOFT_CONF) into `folder` that sends the wave
// backend's output to `wavePath`; returns the configuration's path, empty when it could not
// be written. The backend is chosen with ALSOFT_DRIVERS=wave.
std::string writeWaveOutputConfig(const std::string& folder, const std::string& wavePath);

class HeardOutput
{
  public:
    using Clock = std::chrono::steady_clock;

    explicit HeardOutput(std::string path) : path_(std::move(path)) {}
    ~HeardOutput();
    HeardOutput(const HeardOutput&) = delete;
    HeardOutput& operator=(const HeardOutput&) = delete;

    // Reads what the file gained since the last poll. Every poll bounds the output's start:
    // the frames in the file were all due by now, so it started no later than now minus their
    // duration; the earliest such bound is kept. Polled often (every millisecond or so), the
    // bound comes within a fraction of a millisecond of the start. False until the file has a
    // header that can be read (or when its format is none that is known).
    bool poll();

    int rate() const { return rate_; }
    std::int64_t frames() const { return static_cast<std::int64_t>(level_.size()); }
    // Per frame, the largest magnitude over the channels, full scale 1.
    const std::vector<float>& level() const { return level_; }
    // The wall time frame 0 was heard at (the best bound so far).
    Clock::time_point startTime() const { return start_; }
    Clock::time_point timeOf(double frame) const;

    // The first frame at or after `from` whose level reaches `threshold` after at least
    // `quietFrames` frames below it; -1 when there is none yet.
    std::int64_t nextOnset(std::int64_t from, float threshold, std::int64_t quietFrames) const;

  private:
    bool readHeader();

    std::string path_;
    std::FILE* file_ = nullptr;
    int rate_ = 0;
    int channels_ = 0;
    int bytesPerSample_ = 0;
    bool floatSamples_ = false;
    std::vector<unsigned char> pending_; // bytes of a frame not complete yet
    std::vector<float> level_;
    Clock::time_point start_ = Clock::time_point::max();
};

} // namespace fbz::test
