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
};

// Writes an Ogg Vorbis file holding a sine tone; false when it cannot be written.
bool writeOgg(const std::string& path, const OggTone& tone = {});

} // namespace fbz::test
