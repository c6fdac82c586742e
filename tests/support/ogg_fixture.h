#pragma once

#include <string>

namespace fbz::test
{

struct OggTone {
    double seconds = 1.0;
    int channels = 1; // 1 to 8 (the game plays 1 or 2)
    int rate = 22050;
    double frequency = 440.0; // Hz of the sine wave
    float amplitude = 0.5f;   // 0 gives silence
    int serial = 1;           // of the Ogg stream; files joined into one need different ones
    // With a period, the tone sounds only in bursts of burstSeconds, the first at
    // firstBurstSeconds and one every burstPeriodSeconds after it, silent between.
    double burstPeriodSeconds = 0;
    double firstBurstSeconds = 0;
    double burstSeconds = 0;
};

// Whether the tone sounds at `seconds` into it.
bool toneSounds(const OggTone& tone, double seconds);

// Writes an Ogg Vorbis file holding a sine tone; false when it cannot be written.
bool writeOgg(const std::string& path, const OggTone& tone = {});

} // namespace fbz::test
