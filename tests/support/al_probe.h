#pragma once

#include <vector>

namespace fbz::test
{

// What OpenAL itself holds in the current context, for checking that the sound system's
// settings reach the device.
struct SourceState {
    unsigned source = 0;
    bool playing = false;
    float gain = 0.0f;
};

// Every source of the current context that is playing or paused.
std::vector<SourceState> busySources();
float listenerGain();

} // namespace fbz::test
