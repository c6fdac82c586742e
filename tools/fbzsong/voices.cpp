/*
 * Synthesises every instrument sample by sample and adds the result to the caller's buffers, which
 * grow as needed, so voices may overlap freely. Plucked strings are mono; drums and harmony go
 * through addPanned into two channels. hitDrum and playHarmony choose among the private voices and
 * set their fixed parameters. Most voices draw from the caller's Noise, so the order of calls, as
 * well as the seed, decides the exact sound.
 */
#include "tools/fbzsong/voices.h"

#include <algorithm>
#include <cmath>

namespace fbz::song
{
namespace
{

constexpr double kTwoPi = 6.283185307179586;
constexpr float kSilence = 1e-4f;        // -80 dB: a voice this quiet has ended
constexpr double kDecayDecades = 3.0;    // a ring time is the time to fall by 60 dB
// As the all-pass delay nears 0 its coefficient nears 1, and the filter itself would ring on at
// the top of the spectrum.
constexpr double kMinimumFraction = 0.1; // keeps the all-pass delay away from zero
constexpr double kAveragingDelay = 0.5;  // samples of delay of the loop's two-point average
constexpr double kHarmonyAttack = 0.25;  // seconds
constexpr double kHarmonyRelease = 0.6;  // seconds
constexpr double kPianoRelease = 0.18;   // seconds
constexpr double kDrumTaper = 0.02;      // seconds over which a drum voice's end fades
constexpr double kDetuneCents[] = {-7.0, 0.0, 7.0};
constexpr float kDetunePan[] = {-0.6f, 0.0f, 0.6f};

// Gives a count of samples, not seconds: 0.5 becomes 22050. Negative times count as 0, since the
// result is unsigned.
std::size_t seconds(double value)
{
    return static_cast<std::size_t>(std::max(0.0, value) * kSampleRate);
}

// 1, falling to 0 over the last moments of a voice, so a cut-off tail never clicks.
double endTaper(std::size_t index, std::size_t length)
{
    // The fade covers the last 882 samples: 441 before the end the factor is 0.5. The index must
    // not pass the length, or the unsigned difference wraps round.
    return std::min(1.0, static_cast<double>(length - index) / (kDrumTaper * kSampleRate));
}

// Grows with silence and never shrinks, so sound already in the buffer stays.
void ensureLength(Samples& out, std::size_t length)
{
    if (out.size() < length)
        out.resize(length, 0.0f);
}

// Equal-power panning: the squares of the two gains add up to 1, so a voice keeps its loudness
// wherever it stands. Pan 0 gives 0.707 on both sides, pan 0.35 gives 0.57 left and 0.82 right.
// Outside -1 to 1 a square root would be of a negative number.
void addPanned(StereoSamples& out, std::size_t index, float value, float pan)
{
    ensureLength(out.left, index + 1);
    ensureLength(out.right, index + 1);
    out.left[index] += value * std::sqrt(0.5f * (1.0f - pan));
    out.right[index] += value * std::sqrt(0.5f * (1.0f + pan));
}

// The excitation: filtered noise with the notch pattern of the picking point.
std::vector<float> excitation(std::size_t length, const PluckSettings& settings, Noise& noise)
{
    std::vector<float> burst(length);
    float smooth = 0.0f;
    for (float& sample : burst) {
        // A one-pole low-pass: brightness 1 passes the noise unchanged, smaller values darken it.
        smooth += settings.brightness * (noise.next() - smooth);
        sample = smooth;
    }
    // Subtracting the burst delayed by this distance weakens the partials that have a node at the
    // picking point: at 0.2 of the length, every fifth one. At least one sample, or the burst
    // would cancel itself.
    const std::size_t pick = std::max<std::size_t>(
        1, static_cast<std::size_t>(settings.pickPosition * static_cast<float>(length)));
    std::vector<float> shaped(length);
    for (std::size_t i = 0; i < length; ++i)
        shaped[i] = burst[i] - (i >= pick ? burst[i - pick] : 0.0f);
    // A constant offset would pass the loop's averaging and all-pass filters at full gain and
    // linger as long as the note, so it is removed here.
    float mean = 0.0f;
    for (float sample : shaped)
        mean += sample;
    mean /= static_cast<float>(length);
    // Scaling to a peak of 1 makes loudness independent of brightness. The floor avoids dividing
    // by zero when nothing is left after the mean, as with a length of 1.
    float peak = kSilence;
    for (float& sample : shaped) {
        sample -= mean;
        peak = std::max(peak, std::fabs(sample));
    }
    for (float& sample : shaped)
        sample /= peak;
    return shaped;
}

// A kick: a sine falling from a thump to its body pitch, with a click of the beater.
void kick(StereoSamples& out, std::size_t start, float velocity, float pan, Noise& noise)
{
    const std::size_t length = seconds(0.6);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The phase is accumulated because the frequency moves: it starts at 158 Hz, is near 88 Hz
        // after a thirtieth of a second and settles at 48 Hz. Computing the sine from frequency
        // times t would bend the pitch wrongly.
        phase += kTwoPi * (48.0 + 110.0 * std::exp(-t * 30.0)) / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t * 9.0) * endTaper(i, length);
        const double click = noise.next() * std::exp(-t * 350.0) * 0.25;
        addPanned(out, start + i, static_cast<float>((body + click) * velocity), pan);
    }
}

// Two fast-fading sines form the drum's tone, and filtered noise with a slower decay (13 against
// 22 and 30) outlasts them.
void snare(StereoSamples& out, std::size_t start, float velocity, float pan, Noise& noise)
{
    const std::size_t length = seconds(0.5);
    float low = 0.0f, previous = 0.0f, high = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double tone = std::sin(kTwoPi * 185.0 * t) * std::exp(-t * 22.0) * 0.55 +
                            std::sin(kTwoPi * 330.0 * t) * std::exp(-t * 30.0) * 0.25;
        const float white = noise.next();
        high = 0.92f * (high + white - previous); // one-pole high-pass: the rattle of wires
        previous = white;
        // A low-pass after the high-pass takes the harshest top off the rattle.
        low += 0.45f * (high - low);
        const double wires = low * std::exp(-t * 13.0) * 0.9;
        addPanned(out, start + i,
                  static_cast<float>((tone + wires) * velocity * endTaper(i, length)), pan);
    }
}

// Metallic noise: square waves at clashing frequencies, as cymbals are often built.
float metal(double t)
{
    constexpr double kPartials[] = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    float sum = 0.0f;
    for (double partial : kPartials)
        sum += std::sin(kTwoPi * partial * 1.9 * t) > 0.0 ? 1.0f : -1.0f;
    // The divisor must match the number of partials to keep the result within -1 to 1.
    return sum / 6.0f;
}

// Noise and metal pass two high-pass stages, so little but the sizzle remains. Choose decay rate
// and length together: the hats and the crash have products of 5.6 to 6.6, which leaves under half
// a percent of the level at the end for endTaper to close.
void cymbal(StereoSamples& out, std::size_t start, double decayRate, double lengthSeconds,
            float velocity, float pan, Noise& noise)
{
    const std::size_t length = seconds(lengthSeconds);
    float previous = 0.0f, high = 0.0f, previousHigh = 0.0f, higher = 0.0f;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const float raw = 0.6f * noise.next() + 0.4f * metal(t);
        high = 0.85f * (high + raw - previous);
        previous = raw;
        higher = 0.85f * (higher + high - previousHigh);
        previousHigh = high;
        // The rise over half a millisecond hides the step at the start, where metal() begins at
        // -1.
        const double envelope =
            std::exp(-t * decayRate) * std::min(1.0, t * 2000.0) * endTaper(i, length);
        addPanned(out, start + i, static_cast<float>(higher * envelope * velocity), pan);
    }
}

void tom(StereoSamples& out, std::size_t start, double pitch, float velocity, float pan,
         Noise& noise)
{
    const std::size_t length = seconds(0.8);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Starts half as high again as the given pitch and falls to it: 180 Hz begins at 270. As
        // in kick, a moving frequency needs an accumulated phase.
        phase += kTwoPi * pitch * (1.0 + 0.5 * std::exp(-t * 25.0)) / kSampleRate;
        const double body = std::sin(phase) * std::exp(-t * 8.0) * endTaper(i, length);
        const double skin = noise.next() * std::exp(-t * 60.0) * 0.15;
        addPanned(out, start + i, static_cast<float>((body + skin) * velocity * 0.8), pan);
    }
}

// Needs no endTaper: after 0.06 s the louder sine is down to about 0.5 percent. It draws no noise,
// so count-in clicks leave the random sequence untouched.
void sticks(StereoSamples& out, std::size_t start, float velocity, float pan)
{
    const std::size_t length = seconds(0.06);
    for (std::size_t i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double click = std::sin(kTwoPi * 2400.0 * t) * std::exp(-t * 90.0) +
                             std::sin(kTwoPi * 3700.0 * t) * std::exp(-t * 120.0) * 0.5;
        addPanned(out, start + i, static_cast<float>(click * velocity * 0.5), pan);
    }
}

// Three detuned saw waves per note through a gentle low-pass, swelling in and out.
void pad(StereoSamples& out, std::size_t start, std::size_t lengthSamples,
         const std::vector<int>& pitches, float velocity, Noise& noise)
{
    const std::size_t release = seconds(kHarmonyRelease);
    // Scales by the total number of saws, three per pitch: a triad has nine, each at a third of
    // the velocity.
    const float gain = velocity / std::sqrt(static_cast<float>(pitches.size() * 3));
    for (int pitch : pitches) {
        for (int voice = 0; voice < 3; ++voice) {
            // Seven cents is a factor of about 1.004, so at 220 Hz the outer saws beat against the
            // middle one roughly 0.9 times a second.
            const double frequency =
                pitchFrequency(pitch) * std::pow(2.0, kDetuneCents[voice] / 1200.0);
            // A random start from 0 up to 1 cycle keeps the detuned saws from starting in step.
            // The phase counts cycles here, not radians.
            double phase = 0.5 * (noise.next() + 1.0f);
            float low = 0.0f, lower = 0.0f;
            for (std::size_t i = 0; i < lengthSamples + release; ++i) {
                const double t = static_cast<double>(i) / kSampleRate;
                phase += frequency / kSampleRate;
                phase -= std::floor(phase);
                const float saw = static_cast<float>(2.0 * phase - 1.0);
                low += 0.12f * (saw - low);
                lower += 0.12f * (low - lower);
                double envelope = std::min(1.0, t / kHarmonyAttack);
                // The release lies beyond the chord's length and multiplies the attack instead of
                // replacing it, so a chord shorter than the 0.25 s attack fades from the level it
                // had reached, without a jump.
                if (i >= lengthSamples)
                    envelope *= 1.0 - static_cast<double>(i - lengthSamples) / release;
                addPanned(out, start + i, static_cast<float>(lower * envelope * gain),
                          kDetunePan[voice]);
            }
        }
    }
}

// A frequency-modulated sine with a bright, fast-fading attack: a soft electric piano.
void electricPiano(StereoSamples& out, std::size_t start, std::size_t lengthSamples,
                   const std::vector<int>& pitches, float velocity)
{
    const std::size_t release = seconds(kPianoRelease);
    const float gain = velocity / std::sqrt(static_cast<float>(pitches.size()));
    for (std::size_t p = 0; p < pitches.size(); ++p) {
        const double frequency = pitchFrequency(pitches[p]);
        // Spreads the pitches evenly from -0.4 to 0.4, three of them at -0.4, 0 and 0.4. A single
        // pitch is centred, which also avoids dividing by zero.
        const float pan = pitches.size() > 1 ? -0.4f + 0.8f * p / (pitches.size() - 1) : 0.0f;
        for (std::size_t i = 0; i < lengthSamples + release; ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            // The modulation depth falls from 2.05 towards 0.25, so the tone starts rich in
            // overtones and mellows to nearly a sine. The tine term, 14 times the pitch, is gone
            // within about a tenth of a second.
            const double index = 1.8 * std::exp(-t * 5.0) + 0.25;
            const double tine = 0.6 * std::exp(-t * 40.0) * std::sin(kTwoPi * frequency * 14.0 * t);
            const double sample =
                std::sin(kTwoPi * frequency * t + index * std::sin(kTwoPi * frequency * t) + tine);
            double envelope = std::exp(-t * 1.6) * std::min(1.0, t * 400.0);
            if (i >= lengthSamples)
                envelope *= 1.0 - static_cast<double>(i - lengthSamples) / release;
            addPanned(out, start + i, static_cast<float>(sample * envelope * gain), pan);
        }
    }
}

} // namespace

// A linear congruential step that relies on 32-bit wraparound. The top 24 bits are used because
// the low bits of such a generator repeat quickly, and 24 bits fit a float exactly. A state of
// 2^31 gives 2^23 after the shift, hence 0; the result reaches -1 but stays just below 1.
float Noise::next()
{
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 23) - 1.0f;
}

// Pitch 69 is 440 Hz and 12 steps double it, so 57 gives 220 Hz.
double pitchFrequency(double midiPitch)
{
    return 440.0 * std::pow(2.0, (midiPitch - 69.0) / 12.0);
}

void pluckString(Samples& out, std::size_t start, std::size_t ringSamples, double frequency,
                 float amplitude, const PluckSettings& settings, Noise& noise)
{
    const double period = kSampleRate / frequency;
    // Splits the period into whole samples, the average's half sample and a remainder of 0.1 to
    // 1.1 for the all-pass. At 440 Hz the period is 100.23: 99 samples, 0.5 and 0.73. Whole
    // samples alone would put high notes audibly out of tune.
    const std::size_t delay =
        static_cast<std::size_t>(std::floor(period - kAveragingDelay - kMinimumFraction));
    const double fraction = period - kAveragingDelay - static_cast<double>(delay);
    const float allpass = static_cast<float>((1.0 - fraction) / (1.0 + fraction));
    // The loss per trip that adds up to 60 dB over the ring time. At 110 Hz and 3 s there are 330
    // trips, so each keeps about 0.979. The averaging filter takes more from high partials, so the
    // tone darkens as it rings.
    const float loopGain = static_cast<float>(
        std::pow(10.0, -kDecayDecades * period / (settings.ringSeconds * kSampleRate)));
    std::vector<float> line = excitation(delay, settings, noise);
    // Seven time constants bring the damped string to about 0.1 percent, low enough to stop there.
    // This tail comes on top of ringSamples.
    const std::size_t dampLength = seconds(settings.dampSeconds * 7.0);
    ensureLength(out, start + ringSamples + dampLength);
    const float dampStep = std::exp(-1.0f / (settings.dampSeconds * kSampleRate));
    float previous = 0.0f, allpassIn = 0.0f, allpassOut = 0.0f, envelope = 1.0f;
    std::size_t index = 0;
    for (std::size_t n = 0; n < ringSamples + dampLength; ++n) {
        const float x = line[index];
        const float average = 0.5f * (x + previous);
        previous = x;
        const float shifted = allpass * average + allpassIn - allpass * allpassOut;
        allpassIn = average;
        allpassOut = shifted;
        line[index] = loopGain * shifted;
        index = index + 1 == delay ? 0 : index + 1;
        if (n >= ringSamples)
            envelope *= dampStep;
        // The output is the sample read before filtering, so the first period heard is the
        // excitation itself.
        out[start + n] += x * envelope * amplitude;
    }
}

void hitDrum(StereoSamples& out, std::size_t start, Drum drum, float velocity, float pan,
             Noise& noise)
{
    // The cymbals are scaled down here, while the other drums get the full velocity.
    switch (drum) {
    case Drum::Kick:
        kick(out, start, velocity, pan, noise);
        break;
    case Drum::Snare:
        snare(out, start, velocity, pan, noise);
        break;
    case Drum::ClosedHat:
        cymbal(out, start, 55.0, 0.12, velocity * 0.5f, pan, noise);
        break;
    case Drum::OpenHat:
        cymbal(out, start, 7.0, 0.9, velocity * 0.45f, pan, noise);
        break;
    case Drum::Crash:
        cymbal(out, start, 1.6, 3.5, velocity * 0.6f, pan, noise);
        break;
    case Drum::HighTom:
        tom(out, start, 180.0, velocity, pan, noise);
        break;
    case Drum::LowTom:
        tom(out, start, 110.0, velocity, pan, noise);
        break;
    case Drum::Sticks:
        sticks(out, start, velocity, pan);
        break;
    }
}

void playHarmony(StereoSamples& out, std::size_t start, std::size_t lengthSamples,
                 const std::vector<int>& pitches, float velocity, BackingVoice voice, Noise& noise)
{
    // Just the pad draws noise, so the choice of voice also shifts the random numbers for whatever
    // is played next.
    if (voice == BackingVoice::Pad)
        pad(out, start, lengthSamples, pitches, velocity, noise);
    else
        electricPiano(out, start, lengthSamples, pitches, velocity);
}

} // namespace fbz::song
