#pragma once
// The instruments of the demo songs: plucked strings, drum voices and the backing harmony,
// each adding its sound into sample buffers at 44.1 kHz.
#include "tools/fbzsong/song.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fbz::song
{

constexpr int kSampleRate = 44100;

using Samples = std::vector<float>;

struct StereoSamples {
    Samples left;
    Samples right;
};

// A repeatable noise source: the same seed gives the same sound on every run.
class Noise
{
  public:
    explicit Noise(std::uint32_t seed) : state_(seed) {}
    float next(); // -1 to 1
  private:
    std::uint32_t state_;
};

struct PluckSettings {
    float brightness;   // 0 to 1: how much of the pick's click reaches the string
    float pickPosition; // fraction of the string length from the bridge
    float ringSeconds;  // time for the string to fall by 60 dB when left alone
    float dampSeconds;  // time constant of the fade once the hand damps the string
};

double pitchFrequency(double midiPitch);

// A plucked string (a delay line with a lossy averaging filter and a fractional-delay
// all-pass for exact tuning), struck at `start` and damped after `ringSamples`.
void pluckString(Samples& out, std::size_t start, std::size_t ringSamples, double frequency,
                 float amplitude, const PluckSettings& settings, Noise& noise);

// A drum hit at `start`, placed between the channels by `pan` (-1 left to 1 right).
void hitDrum(StereoSamples& out, std::size_t start, Drum drum, float velocity, float pan,
             Noise& noise);

// One chord of the backing harmony, from `start` for `lengthSamples`.
void playHarmony(StereoSamples& out, std::size_t start, std::size_t lengthSamples,
                 const std::vector<int>& pitches, float velocity, BackingVoice voice, Noise& noise);

} // namespace fbz::song
