/*
 * Turns raw rendered samples into finished stems by filtering, distorting, echoing and levelling
 * whole buffers in place. The amplifiers chain one-pole filters around a tanh curve, the room
 * feeds parallel combs into series all-passes, and levelling applies one gain before a soft
 * ceiling. Filter and delay memory lives only as long as one call, so a stem has to be passed
 * whole: split into pieces, it would restart from silence at each cut.
 */
#include "tools/fbzsong/effects.h"

#include <algorithm>
#include <cmath>

namespace fbz::song
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr float kKnee = 0.5f;      // peaks above this are rounded off
constexpr float kHeadroom = 0.35f; // ...towards at most kKnee + kHeadroom
// Extra samples on every right-side delay, so the two sides echo at different times: 1116 becomes
// 1139.
constexpr std::size_t kStereoSpread = 23;
constexpr std::size_t kCombLengths[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::size_t kAllpassLengths[] = {556, 441, 341, 225};
constexpr float kCombFeedback = 0.8f;
constexpr float kCombDamping = 0.3f;
constexpr float kAllpassFeedback = 0.5f;
// Keeps the sum of the combs down: a steady input gains 1 / (1 - 0.8) = 5 in each, so eight of
// them give 40, and 0.03 brings that to 1.2.
constexpr float kRoomInputGain = 0.03f;

struct AmpSettings {
    float drive;     // gain into the saturation
    double lowCutHz; // below this the amp tightens
    double highCutHz;
};

AmpSettings ampFor(GuitarTone tone)
{
    switch (tone) {
    case GuitarTone::Clean:
        return {1.2f, 80.0, 6500.0};
    case GuitarTone::Crunch:
        return {4.0f, 110.0, 4800.0};
    case GuitarTone::Drive:
        break;
    }
    return {9.0f, 140.0, 3800.0};
}

float onePoleCoefficient(double cutoffHz)
{
    // The share of the gap to the input closed per sample, between 0 and 1: at 44.1 kHz, 80 Hz
    // gives about 0.011 and 6500 Hz about 0.60.
    return static_cast<float>(1.0 - std::exp(-kTwoPi * cutoffHz / kSampleRate));
}

void lowPass(Samples& samples, double cutoffHz)
{
    const float a = onePoleCoefficient(cutoffHz);
    float state = 0.0f;
    for (float& sample : samples) {
        state += a * (sample - state);
        sample = state;
    }
}

void highPass(Samples& samples, double cutoffHz)
{
    const float a = onePoleCoefficient(cutoffHz);
    float state = 0.0f;
    for (float& sample : samples) {
        state += a * (sample - state);
        sample -= state;
    }
}

void saturate(Samples& samples, float drive)
{
    // Dividing by this maps an input of 1 back to 1 while quieter samples are lifted: with drive
    // 4, 0.25 comes out near 0.76. The drive must not be 0, which would divide by zero.
    const float normal = std::tanh(drive);
    for (float& sample : samples)
        sample = std::tanh(drive * sample) / normal;
}

class Comb
{
  public:
    explicit Comb(std::size_t length) : line_(length, 0.0f) {}
    float process(float input)
    {
        const float output = line_[index_];
        // A low-pass inside the loop, so high frequencies lose more on every pass than low ones.
        damped_ = output * (1.0f - kCombDamping) + damped_ * kCombDamping;
        line_[index_] = input + damped_ * kCombFeedback;
        index_ = index_ + 1 == line_.size() ? 0 : index_ + 1;
        return output;
    }

  private:
    std::vector<float> line_;
    std::size_t index_ = 0;
    float damped_ = 0.0f;
};

class Allpass
{
  public:
    explicit Allpass(std::size_t length) : line_(length, 0.0f) {}
    float process(float input)
    {
        const float delayed = line_[index_];
        line_[index_] = input + delayed * kAllpassFeedback;
        index_ = index_ + 1 == line_.size() ? 0 : index_ + 1;
        return delayed - input;
    }

  private:
    std::vector<float> line_;
    std::size_t index_ = 0;
};

// The wet signal of one side of the room; the right side's delays are a little longer.
Samples roomSide(const Samples& input, std::size_t spread)
{
    std::vector<Comb> combs;
    for (std::size_t length : kCombLengths)
        combs.emplace_back(length + spread);
    std::vector<Allpass> allpasses;
    for (std::size_t length : kAllpassLengths)
        allpasses.emplace_back(length + spread);
    // As long as the input, so echoes still ringing at its end are cut off.
    Samples wet(input.size());
    for (std::size_t i = 0; i < input.size(); ++i) {
        float sum = 0.0f;
        for (Comb& comb : combs)
            sum += comb.process(input[i] * kRoomInputGain);
        for (Allpass& allpass : allpasses)
            sum = allpass.process(sum);
        wet[i] = sum;
    }
    return wet;
}

double rootMeanSquare(const Samples& samples)
{
    double sum = 0.0;
    for (float sample : samples)
        sum += static_cast<double>(sample) * sample;
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(samples.size()));
}

void scaleAndCeil(Samples& samples, float gain)
{
    for (float& sample : samples) {
        const float scaled = sample * gain;
        const float size = std::fabs(scaled);
        // The curve meets the straight part at the knee with the same slope, so there is no
        // corner; a size of 1.0 becomes 0.5 + 0.35 * tanh(1.43), about 0.81.
        if (size > kKnee)
            sample =
                std::copysign(kKnee + kHeadroom * std::tanh((size - kKnee) / kHeadroom), scaled);
        else
            sample = scaled;
    }
}

} // namespace

void amplify(Samples& samples, GuitarTone tone)
{
    const AmpSettings amp = ampFor(tone);
    // Lows are cut before the saturation so that they don't swamp the distortion, and highs after
    // it because it creates new ones. Running the low-pass twice doubles its slope.
    highPass(samples, amp.lowCutHz);
    saturate(samples, amp.drive);
    lowPass(samples, amp.highCutHz);
    lowPass(samples, amp.highCutHz);
    highPass(samples, amp.lowCutHz * 0.5);
}

void amplifyBass(Samples& samples)
{
    saturate(samples, 1.6f);
    lowPass(samples, 2200.0);
    lowPass(samples, 2200.0);
    highPass(samples, 30.0);
}

void addRoom(StereoSamples& samples, float mix)
{
    // Both sides are fed from one mono mix, taken before either is overwritten; right needs at
    // least as many samples as left.
    Samples mono(samples.left.size());
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (samples.left[i] + samples.right[i]);
    const Samples left = roomSide(mono, 0);
    const Samples right = roomSide(mono, kStereoSpread);
    for (std::size_t i = 0; i < mono.size(); ++i) {
        samples.left[i] = samples.left[i] * (1.0f - mix) + left[i] * mix;
        samples.right[i] = samples.right[i] * (1.0f - mix) + right[i] * mix;
    }
}

void addRoom(Samples& samples, float mix)
{
    const Samples wet = roomSide(samples, 0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = samples[i] * (1.0f - mix) + wet[i] * mix;
}

void level(Samples& samples, float target)
{
    const double rms = rootMeanSquare(samples);
    if (rms > 0.0)
        scaleAndCeil(samples, static_cast<float>(target / rms));
}

void level(StereoSamples& samples, float target)
{
    // Averages the power of both sides to get one gain, which keeps their balance: 0.3 and 0.1
    // give about 0.22.
    const double rms = std::sqrt(0.5 * (std::pow(rootMeanSquare(samples.left), 2.0) +
                                        std::pow(rootMeanSquare(samples.right), 2.0)));
    if (rms <= 0.0)
        return;
    scaleAndCeil(samples.left, static_cast<float>(target / rms));
    scaleAndCeil(samples.right, static_cast<float>(target / rms));
}

void fadeOut(Samples& samples, double seconds)
{
    const std::size_t length =
        std::min(samples.size(), static_cast<std::size_t>(seconds * kSampleRate));
    const std::size_t first = samples.size() - length;
    // Counts from i + 1 so the last sample reaches exactly zero: four samples are scaled by 0.75,
    // 0.5, 0.25 and 0.
    for (std::size_t i = 0; i < length; ++i)
        samples[first + i] *= 1.0f - static_cast<float>(i + 1) / static_cast<float>(length);
}

} // namespace fbz::song
