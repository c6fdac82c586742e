/*
 * Turns a composed song and its chart into finished stems: ticks become sample positions through
 * the chart's tempo map, the voices add their sound at those positions, and effects shape each
 * part. Guitar, bass, drums and backing draw from one Noise in that order, so drawing more or
 * fewer random numbers in an earlier part changes the random sound of the later ones. Each part is
 * cut or padded to the song's length before its effects, and the end fades come after levelling.
 */
#include "tools/fbzsong/render.h"

#include "tools/fbzsong/effects.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace fbz::song
{
namespace
{

constexpr double kStrumSpread = 0.006;   // seconds between the strings of a strum
constexpr double kMutedRing = 0.11;      // seconds a palm-muted chug rings
constexpr double kHandStop = 0.012;      // seconds before the next strum the hand damps
constexpr float kHammerLoudness = 0.7f;  // a hammer-on is softer than a picked note
constexpr float kHammerDarkness = 0.45f; // ...and has less of the pick's click
constexpr double kEndFade = 0.4;         // seconds
constexpr float kGuitarLevel = 0.085f;   // root-mean-square levels of the stems
constexpr float kBassLevel = 0.1f;
constexpr float kDrumLevel = 0.095f;
constexpr float kBackingLevel = 0.05f;
// The final level of backing and drums together, when the song stem carries both.
constexpr float kBackingWithDrumsLevel = 0.09f;
constexpr float kGuitarRoom = 0.2f;
constexpr float kDrumRoom = 0.15f;
constexpr float kBackingRoom = 0.3f;

// Where the drums sit between the speakers, as seen from the audience.
float drumPan(Drum drum)
{
    switch (drum) {
    case Drum::ClosedHat:
    case Drum::OpenHat:
        return 0.35f;
    case Drum::Crash:
        return -0.4f;
    case Drum::HighTom:
        return 0.25f;
    case Drum::LowTom:
        return -0.3f;
    default:
        return 0.0f;
    }
}

PluckSettings guitarString(GuitarTone tone, bool muted)
{
    if (muted)
        return {0.22f, 0.12f, 0.3f, 0.015f};
    switch (tone) {
    case GuitarTone::Clean:
        return {0.5f, 0.14f, 3.5f, 0.05f};
    case GuitarTone::Crunch:
        return {0.6f, 0.12f, 3.0f, 0.035f};
    case GuitarTone::Drive:
        break;
    }
    // Drive leaves the switch to end here, so every path returns a value. Brightness climbs from
    // 0.5 to 0.7 as the tone gets dirtier.
    return {0.7f, 0.1f, 3.0f, 0.03f};
}

constexpr PluckSettings kBassString = {0.28f, 0.2f, 2.4f, 0.05f};

// Converts ticks to song time. It keeps only a reference to the tempo map, so the map must outlive
// it; the map needs at least one entry, the first at or before every tick asked for.
class Timeline
{
  public:
    explicit Timeline(const std::vector<TempoEntry>& tempoMap) : tempoMap_(tempoMap) {}
    double seconds(std::uint32_t tick) const
    {
        const TempoEntry* entry = &tempoMap_.front();
        // The last entry at or before the tick wins, which relies on the map being in tick order.
        // With 960 ticks per second from tick 0, tick 1440 gives 1.5 s, which sample() turns into
        // 66150.
        for (const TempoEntry& candidate : tempoMap_)
            if (candidate.tick <= tick)
                entry = &candidate;
        return entry->seconds + (tick - entry->tick) / entry->ticksPerSecond;
    }
    // Rounds from the absolute time, so rounding errors do not add up along the song. Lengths are
    // taken as the difference of two such positions.
    std::size_t sample(std::uint32_t tick) const
    {
        return static_cast<std::size_t>(std::lround(seconds(tick) * kSampleRate));
    }

  private:
    const std::vector<TempoEntry>& tempoMap_;
};

// Several charted notes can share one start tick; the strum is a hammer-on if any of them is
// marked so.
std::map<std::uint32_t, bool> hammerOnsByTick(const std::vector<ChartNote>& notes)
{
    std::map<std::uint32_t, bool> hammerOns;
    for (const ChartNote& note : notes)
        hammerOns[note.startTick] = hammerOns[note.startTick] || note.hammerOn;
    return hammerOns;
}

Samples playPart(const std::vector<PartNote>& part, const std::vector<ChartNote>& charted,
                 const Timeline& timeline, bool bass, GuitarTone tone, Noise& noise)
{
    const std::map<std::uint32_t, bool> hammerOns = hammerOnsByTick(charted);
    // Clean arpeggios ring on under the next string; otherwise the hand stops the strings
    // just before the next strum, as a rhythm player and a bass player do.
    const bool letRing = !bass && tone == GuitarTone::Clean;
    Samples out;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const PartNote& note = part[i];
        // The match is by exact tick: a strum without a charted note at its tick is played as
        // picked.
        const auto found = hammerOns.find(note.tick);
        const bool hammerOn = found != hammerOns.end() && found->second;
        PluckSettings settings = bass ? kBassString : guitarString(tone, note.muted);
        // Dividing by the square root of the string count keeps a chord about as loud as a single
        // note: four strings sound at half amplitude each.
        float loudness = note.velocity / std::sqrt(static_cast<float>(note.pitches.size()));
        if (hammerOn) {
            loudness *= kHammerLoudness;
            settings.brightness *= kHammerDarkness;
        }
        const std::size_t start = timeline.sample(note.tick);
        std::size_t ring = timeline.sample(note.tick + note.soundTicks) - start;
        if (note.muted)
            ring = std::min(ring, static_cast<std::size_t>(kMutedRing * kSampleRate));
        // The next strum caps the ring, so the part must be in tick order. If it comes 10000
        // samples later, this one rings at most 9471 (529 fewer). The comparison guards the
        // unsigned subtraction: a strum closer than that leaves 0, and just the damped fade
        // sounds.
        if (!letRing && i + 1 < part.size()) {
            const std::size_t next = timeline.sample(part[i + 1].tick) - start;
            const std::size_t early = static_cast<std::size_t>(kHandStop * kSampleRate);
            ring = std::min(ring, next > early ? next - early : 0);
        }
        // Strings enter about 265 samples apart, lowest first, while a hammer-on sounds them
        // together. The offset is taken off the ring so that all strings are damped at the same
        // moment, however late they entered.
        for (std::size_t s = 0; s < note.pitches.size(); ++s) {
            const std::size_t offset =
                hammerOn ? 0 : static_cast<std::size_t>(s * kStrumSpread * kSampleRate);
            pluckString(out, start + offset, ring > offset ? ring - offset : 0,
                        pitchFrequency(note.pitches[s]), loudness, settings, noise);
        }
    }
    return out;
}

StereoSamples playDrums(const std::vector<DrumHit>& hits, const Timeline& timeline, Noise& noise)
{
    StereoSamples out;
    for (const DrumHit& hit : hits)
        hitDrum(out, timeline.sample(hit.tick), hit.drum, hit.velocity, drumPan(hit.drum), noise);
    return out;
}

// Cuts tails that run past the end, or pads with silence.
void fitLength(Samples& samples, std::size_t length)
{
    samples.resize(length, 0.0f);
}

void fitLength(StereoSamples& samples, std::size_t length)
{
    fitLength(samples.left, length);
    fitLength(samples.right, length);
}

void fadeOutStereo(StereoSamples& samples)
{
    fadeOut(samples.left, kEndFade);
    fadeOut(samples.right, kEndFade);
}

// The loop runs by the left channel, so the source's right channel must be at least as long.
void mixInto(StereoSamples& target, const StereoSamples& source)
{
    target.left.resize(std::max(target.left.size(), source.left.size()), 0.0f);
    target.right.resize(std::max(target.right.size(), source.right.size()), 0.0f);
    for (std::size_t i = 0; i < source.left.size(); ++i) {
        target.left[i] += source.left[i];
        target.right[i] += source.right[i];
    }
}

} // namespace

Stems renderStems(const Song& song, const Chart& chart)
{
    const Timeline timeline(chart.tempoMap);
    const std::size_t length = timeline.sample(song.endTick);
    // One generator for all parts: reordering the blocks below would give the same seed a
    // different sound.
    Noise noise(song.seed);
    Stems stems;

    stems.guitar = playPart(song.guitar, chart.notes[0], timeline, false, song.guitarTone, noise);
    fitLength(stems.guitar, length);
    amplify(stems.guitar, song.guitarTone);
    addRoom(stems.guitar, kGuitarRoom);
    level(stems.guitar, kGuitarLevel);

    stems.rhythm = playPart(song.bass, chart.notes[1], timeline, true, song.guitarTone, noise);
    fitLength(stems.rhythm, length);
    amplifyBass(stems.rhythm);
    level(stems.rhythm, kBassLevel);

    StereoSamples drums = playDrums(song.drums, timeline, noise);
    fitLength(drums, length);
    addRoom(drums, kDrumRoom);
    level(drums, kDrumLevel);

    // Chords add into one buffer, so the release of one overlaps the start of the next.
    for (const Harmony& chord : song.harmony) {
        const std::size_t start = timeline.sample(chord.tick);
        playHarmony(stems.song, start, timeline.sample(chord.tick + chord.lengthTicks) - start,
                    chord.pitches, chord.velocity, song.backingVoice, noise);
    }
    fitLength(stems.song, length);
    addRoom(stems.song, kBackingRoom);
    if (song.drumsOwnStem) {
        level(stems.song, kBackingLevel);
        stems.drums = std::move(drums);
    } else {
        // The backing gets its own level first, which fixes its balance against the already
        // levelled drums (0.05 to 0.095). The second levelling then scales the sum without
        // changing that balance.
        level(stems.song, kBackingLevel);
        mixInto(stems.song, drums);
        level(stems.song, kBackingWithDrumsLevel);
    }
    fadeOut(stems.guitar, kEndFade);
    fadeOut(stems.rhythm, kEndFade);
    fadeOutStereo(stems.song);
    fadeOutStereo(stems.drums);
    return stems;
}

} // namespace fbz::song
