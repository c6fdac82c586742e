#pragma once

namespace fbz
{

struct Chart;
struct SoundStream;

// What the play phase loaded for one song and how it is to be played. The stems are the
// song's streams, loaded or not; the player's is the local instrument's, the other the other
// instrument's.
struct SongSetup {
    Chart* chart = nullptr;
    SoundStream* song = nullptr;
    SoundStream* playerStem = nullptr;
    SoundStream* otherStem = nullptr;
    SoundStream* drums = nullptr;
    bool cooperative = false;
    bool showOthers = false;      // connected and the second player's highway is shown
    double speedMultiplier = 1.0; // as the settings ask; the song takes at least 1.0
};

} // namespace fbz
