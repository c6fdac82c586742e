/*
 * Composes a slower song from a small table of chord shapes that guitar, bass and piano all read,
 * so the parts agree on the harmony. Bars count from 0: sticks, two intro bars, a verse from 3, a
 * chorus from 11, a bridge from 19, a four-bar chorus from 23 and an ending on bars 27 and 28. The
 * section functions pick a shape for each bar and Writer appends its notes to the one Song it
 * refers to; guitar and bass are finished after the last of them.
 */
#include "tools/fbzsong/compose.h"
#include "tools/fbzsong/demo_songs.h"

namespace fbz::song
{
namespace
{

constexpr std::uint32_t kEighth = kTicksPerBeat / 2;
constexpr std::uint32_t kArpeggioWindow = 2 * kTicksPerBar;
constexpr int kBassDrop = 12;

// A chord as the guitar's arpeggio (four strings, low to high), its strummed top three
// strings with their frets, and the electric piano's voicing.
struct ChordShape {
    // The bass relies on this order: entry 0 is the root and entry 1 the fifth above it, as in 50
    // and 57 for kD.
    std::vector<int> arpeggio;
    std::vector<int> strummed;
    // One fret for each entry of strummed, in the same order.
    std::vector<int> frets;
    std::vector<int> piano;
};

const ChordShape kD = {{50, 57, 62, 66}, {62, 66, 69}, {1, 2, 3}, {54, 57, 62}};
const ChordShape kA = {{45, 52, 57, 61}, {61, 64, 69}, {2, 3, 4}, {52, 57, 61}};
const ChordShape kBm = {{47, 54, 59, 62}, {59, 62, 66}, {0, 2, 3}, {50, 54, 59}};
const ChordShape kG = {{43, 50, 55, 59}, {59, 62, 67}, {0, 1, 2}, {50, 55, 59}};
const ChordShape kEm = {{40, 47, 52, 55}, {55, 59, 64}, {0, 1, 3}, {52, 55, 59}};

// The order the arpeggio walks its four strings in, one per eighth.
constexpr int kArpeggioOrder[] = {0, 1, 2, 3, 2, 1, 2, 3};

struct Writer {
    Song& song;

    void arpeggio(int bar, const ChordShape& chord)
    {
        for (int i = 0; i < 8; ++i) {
            const int string = kArpeggioOrder[i];
            // A note starts every eighth but rings for three, so up to three overlap.
            PartNote& note =
                strum(song.guitar, at(bar, 0.5 * i), 3 * kEighth, {chord.arpeggio[string]});
            note.velocity = i == 0 ? 1.0f : 0.8f;
        }
    }

    void strummed(std::uint32_t tick, std::uint32_t ring, const ChordShape& chord, bool held)
    {
        PartNote& note = held ? hold(song.guitar, tick, ring, chord.strummed, 3)
                              : strum(song.guitar, tick, ring, chord.strummed, 3);
        note.frets = chord.frets;
    }

    void chorusBar(int bar, const ChordShape& chord)
    {
        // The four strums last 2, 1, 0.5 and 0.5 beats and fill the bar exactly.
        strummed(at(bar), beats(2), chord, true);
        strummed(at(bar, 2), beats(1), chord, false);
        strummed(at(bar, 3), kEighth, chord, false);
        strummed(at(bar, 3.5), kEighth, chord, false);
    }

    void bass(int bar, double beat, double length, int pitch, bool held)
    {
        const std::uint32_t ring = beats(length);
        if (held)
            hold(song.bass, at(bar, beat), ring, {pitch - kBassDrop});
        else
            strum(song.bass, at(bar, beat), ring, {pitch - kBassDrop});
    }

    void piano(int bar, const ChordShape& chord, float velocity)
    {
        song.harmony.push_back({at(bar), kTicksPerBar, chord.piano, velocity});
    }

    // Half-time ballad groove: kick on one and the "and" of three, snare on three.
    void groove(int bar, bool chorus)
    {
        auto& drums = song.drums;
        drumEvery(drums, Drum::ClosedHat, at(bar), at(bar + 1), kEighth, chorus ? 0.6f : 0.4f);
        drums.push_back({at(bar), Drum::Kick, 0.9f});
        drums.push_back({at(bar, 2.5), Drum::Kick, 0.7f});
        drums.push_back({at(bar, 2), Drum::Snare, chorus ? 0.85f : 0.6f});
        if (chorus)
            drums.push_back({at(bar, 1.5), Drum::Kick, 0.6f});
    }

    void crash(int bar) { song.drums.push_back({at(bar), Drum::Crash, 0.7f}); }
};

void verse(Writer& w, int first)
{
    const ChordShape* chords[] = {&kD, &kA, &kBm, &kG, &kD, &kA, &kG, &kA};
    for (int i = 0; i < 8; ++i) {
        const ChordShape& chord = *chords[i];
        w.arpeggio(first + i, chord);
        w.bass(first + i, 0, 2, chord.arpeggio[0], true);
        // Even bars step up to the fifth halfway through and odd bars repeat the root: the first
        // bar, on kD, plays 38 and then 45.
        w.bass(first + i, 2, 2, chord.arpeggio[i % 2 == 0 ? 1 : 0], false);
        w.piano(first + i, chord, 0.35f);
        w.groove(first + i, false);
    }
}

void chorus(Writer& w, int first, int bars)
{
    // The bar count must not exceed these eight entries; the four-bar chorus stops after kBm.
    const ChordShape* chords[] = {&kG, &kD, &kA, &kBm, &kG, &kD, &kA, &kA};
    for (int i = 0; i < bars; ++i) {
        const ChordShape& chord = *chords[i];
        w.chorusBar(first + i, chord);
        // The fifth falls on beat 2 and the root on the others: 31, 31, 38, 31 for kG.
        for (int beat = 0; beat < 4; ++beat)
            w.bass(first + i, beat, 1, chord.arpeggio[beat == 2 ? 1 : 0], false);
        w.piano(first + i, chord, 0.5f);
        w.groove(first + i, true);
    }
    w.crash(first);
}

// The bridge sings a melody over Em, G, Bm and A: long held notes.
void bridge(Writer& w, int first)
{
    struct Sung {
        // Counted from the first bar of the bridge, not of the song.
        int bar;
        double beat, length;
        int pitch;
    };
    // Lengths add up to four beats in each bar, such as 2 + 1 + 1 in the first, so the line has no
    // rests or overlaps.
    const Sung melody[] = {{0, 0, 2, 71}, {0, 2, 1, 74}, {0, 3, 1, 71},
                           {1, 0, 3, 67}, {1, 3, 1, 69}, {2, 0, 2, 66},
                           {2, 2, 1, 69}, {2, 3, 1, 71}, {3, 0, 4, 73}};
    // Taken before the melody is added, so that fretByPitch starts at its first note and not at
    // the arpeggios and chords before it.
    const std::size_t start = w.song.guitar.size();
    for (const Sung& note : melody) {
        const std::uint32_t ring = beats(note.length);
        if (note.length >= 2)
            hold(w.song.guitar, at(first + note.bar, note.beat), ring, {note.pitch});
        else
            strum(w.song.guitar, at(first + note.bar, note.beat), ring, {note.pitch});
    }
    fretByPitch(w.song.guitar, start);
    const ChordShape* chords[] = {&kEm, &kG, &kBm, &kA};
    for (int i = 0; i < 4; ++i) {
        w.bass(first + i, 0, 4, chords[i]->arpeggio[0], true);
        w.piano(first + i, *chords[i], 0.45f);
        w.groove(first + i, false);
    }
}

} // namespace

Song lanternHarbor()
{
    Song song;
    song.folder = "lantern-harbor";
    song.tempo = {{0, 750000}}; // 80 beats per minute
    song.guitarTone = GuitarTone::Clean;
    song.backingVoice = BackingVoice::ElectricPiano;
    // Makes main.cpp neither expect nor write a drums.ogg for this song.
    song.drumsOwnStem = false;
    song.seed = 0x1A47;
    Writer w{song};
    drumEvery(song.drums, Drum::Sticks, at(0), at(1), kTicksPerBeat, 0.6f);
    for (int i = 0; i < 2; ++i) {
        w.arpeggio(1 + i, i == 0 ? kD : kA);
        w.piano(1 + i, i == 0 ? kD : kA, 0.3f);
    }
    verse(w, 3);
    chorus(w, 11, 8);
    bridge(w, 19);
    chorus(w, 23, 4);
    w.arpeggio(27, kD);
    w.piano(27, kD, 0.35f);
    w.bass(27, 0, 4, kD.arpeggio[0], true);
    w.strummed(at(28), kTicksPerBar, kD, true);
    w.bass(28, 0, 4, kD.arpeggio[0], true);
    w.piano(28, kD, 0.35f);
    w.crash(28);
    song.drums.push_back({at(28), Drum::Kick, 0.8f});
    finishPart(song.guitar, kArpeggioWindow);
    finishPart(song.bass, kArpeggioWindow);
    return song;
}

} // namespace fbz::song
