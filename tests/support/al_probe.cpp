#include "tests/support/al_probe.h"

#include <AL/al.h>

namespace fbz::test
{
namespace
{

// OpenAL Soft numbers its sources from 1 upwards; a system has a few dozen at most.
constexpr ALuint kLargestSourceName = 4096;

} // namespace

std::vector<SourceState> busySources()
{
    std::vector<SourceState> busy;
    for (ALuint source = 1; source <= kLargestSourceName; ++source) {
        if (!alIsSource(source))
            continue;
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING && state != AL_PAUSED)
            continue;
        SourceState entry;
        entry.source = source;
        entry.playing = state == AL_PLAYING;
        alGetSourcef(source, AL_GAIN, &entry.gain);
        busy.push_back(entry);
    }
    return busy;
}

float listenerGain()
{
    ALfloat gain = -1.0f;
    alGetListenerf(AL_GAIN, &gain);
    return gain;
}

} // namespace fbz::test
