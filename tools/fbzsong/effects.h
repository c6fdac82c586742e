#pragma once
// What a mixing desk would do to the stems: amplifier tone, room, level and a soft ceiling.
#include "tools/fbzsong/song.h"
#include "tools/fbzsong/voices.h"

namespace fbz::song
{

// The guitar amplifier: tightening high-pass, overdrive by tone, and a speaker's roll-off.
void amplify(Samples& samples, GuitarTone tone);
// A bass amplifier: warm saturation and a roll-off of the string noise.
void amplifyBass(Samples& samples);

// A small room (parallel damped combs and series all-passes, as in classic reverbs),
// mixed in with `mix` of wet sound.
void addRoom(StereoSamples& samples, float mix);
void addRoom(Samples& samples, float mix);

// Scales to the root-mean-square level `target`, then rounds off peaks above a ceiling so
// stems that sound together never clip.
void level(Samples& samples, float target);
void level(StereoSamples& samples, float target);

// Fades the last `seconds` out to silence.
void fadeOut(Samples& samples, double seconds);

} // namespace fbz::song
