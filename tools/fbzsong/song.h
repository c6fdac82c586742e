#pragma once
// A demo song as the generator composes it: the tempo map, the charted guitar and bass parts
// at the hardest difficulty (with the pitches each note sounds), the drums and the backing
// harmony. Everything is in MIDI ticks of kTicksPerBeat per quarter note, 4/4 time.
#include <cstdint>
#include <string>
#include <vector>

namespace fbz::song
{

constexpr std::uint32_t kTicksPerBeat = 480;
constexpr std::uint32_t kTicksPerBar = 4 * kTicksPerBeat;
constexpr int kFretCount = 5;

struct TempoChange {
    std::uint32_t tick;
    std::uint32_t microsPerBeat; // as a Set Tempo event holds it
};

// One strum of the charted part: the frets the highway shows and the pitches the stem plays.
struct PartNote {
    std::uint32_t tick = 0;
    std::uint32_t soundTicks = 0; // how long the strings ring before the hand damps them
    std::uint32_t chartTicks = 0; // the note's length in the chart (its tail when sustained)
    std::vector<int> pitches;     // MIDI pitches, lowest first
    std::vector<int> frets;       // 0 to 4, ascending; empty until frets are assigned
    int chordFrets = 1;           // how many frets the strum shows when they are assigned
    bool muted = false;           // palm-muted: a short, dark chug
    float velocity = 1.0f;
};

enum class Drum { Kick, Snare, ClosedHat, OpenHat, Crash, HighTom, LowTom, Sticks };

struct DrumHit {
    std::uint32_t tick;
    Drum drum;
    float velocity;
};

// A chord of the backing harmony.
struct Harmony {
    std::uint32_t tick;
    std::uint32_t lengthTicks;
    std::vector<int> pitches;
    float velocity;
};

enum class GuitarTone { Clean, Crunch, Drive };
enum class BackingVoice { Pad, ElectricPiano };

struct Song {
    std::string folder;
    std::vector<TempoChange> tempo; // the first stands at tick 0
    std::uint32_t endTick = 0;      // the last sound has died away here
    std::vector<PartNote> guitar;
    std::vector<PartNote> bass;
    std::vector<DrumHit> drums;
    std::vector<Harmony> harmony;
    GuitarTone guitarTone = GuitarTone::Clean;
    BackingVoice backingVoice = BackingVoice::Pad;
    bool drumsOwnStem = true; // false: the drums are part of song.ogg and there is no drums.ogg
    std::uint32_t seed = 1;   // of every random choice in the sound
};

} // namespace fbz::song
