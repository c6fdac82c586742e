/*
 * Composes one song bar by bar, counted from 0: sticks in bar 0, riff in 1 to 4, verse in 5 to 12,
 * chorus in 13 to 20, both again up to bar 36, one more riff bar and a held ending from 38.
 * Section functions choose roots and rhythm, and Writer appends the matching guitar, bass, drum
 * and pad events to one shared Song. Guitar and bass are finished only once their last note is in.
 */
#include "tools/fbzsong/compose.h"
#include "tools/fbzsong/demo_songs.h"

namespace fbz::song
{
namespace
{

// Pitches: the guitar's power chords sit on the low strings, the bass an octave below.
constexpr int kE = 40, kG = 43, kA = 45, kB = 47, kC = 48, kD = 50;
constexpr int kBassDrop = 12;
constexpr std::uint32_t kEighth = kTicksPerBeat / 2;
constexpr std::uint32_t kSixteenth = kTicksPerBeat / 4;
constexpr std::uint32_t kChordWindow = 4 * kTicksPerBar;

struct Writer {
    Song& song;

    void chug(std::uint32_t tick, int root, bool muted, std::uint32_t ring = kEighth)
    {
        PartNote& note = strum(song.guitar, tick, ring, powerChord(root), 2);
        note.muted = muted;
        note.velocity = muted ? 0.8f : 1.0f;
    }

    void bassEighths(int bar, double fromBeat, int count, int root)
    {
        // Each step is half a beat: from beat 2 with a count of 2 and root kG, pitch 31 sounds at
        // beats 2 and 2.5.
        for (int i = 0; i < count; ++i)
            strum(song.bass, at(bar, fromBeat + 0.5 * i), kEighth, {root - kBassDrop});
    }

    // A run of sixteenths from `beat`, fretted by its own pitch order.
    void lick(int bar, double beat, std::initializer_list<int> pitches)
    {
        // Remembers where the run starts, so that fretByPitch is given this index and not the
        // start of the part.
        const std::size_t first = song.guitar.size();
        std::uint32_t tick = at(bar, beat);
        for (int pitch : pitches) {
            strum(song.guitar, tick, kSixteenth, {pitch});
            tick += kSixteenth;
        }
        // The last note rings twice as long as the others. The list needs at least one pitch,
        // since back() is taken to be the run's own last note.
        song.guitar.back().soundTicks = kEighth;
        fretByPitch(song.guitar, first);
    }

    void pad(int bar, std::vector<int> pitches, float velocity)
    {
        song.harmony.push_back({at(bar), kTicksPerBar, std::move(pitches), velocity});
    }

    // Kick, snare on two and four, hi-hat eighths; `open` lifts the hats for a chorus.
    void beat(int bar, bool open)
    {
        auto& drums = song.drums;
        // Open hats start on the beat and closed ones half a beat later, both a beat apart, so in
        // a chorus they alternate.
        drumEvery(drums, open ? Drum::OpenHat : Drum::ClosedHat, at(bar), at(bar + 1),
                  open ? kTicksPerBeat : kEighth, 0.7f);
        if (open)
            drumEvery(drums, Drum::ClosedHat, at(bar, 0.5), at(bar + 1), kTicksPerBeat, 0.6f);
        for (double kick : {0.0, 1.5, 2.0, 2.5})
            drums.push_back({at(bar, kick), Drum::Kick, kick == 0.0 ? 1.0f : 0.85f});
        drums.push_back({at(bar, 1), Drum::Snare, 0.9f});
        drums.push_back({at(bar, 3), Drum::Snare, 0.95f});
    }

    void fill(int bar)
    {
        auto& drums = song.drums;
        // Four sixteenths across the last beat: high toms at 3 and 3.25, low toms at 3.5 and 3.75.
        for (int i = 0; i < 4; ++i)
            drums.push_back({at(bar, 3 + 0.25 * i), i < 2 ? Drum::HighTom : Drum::LowTom, 0.8f});
    }

    void crash(int bar) { song.drums.push_back({at(bar), Drum::Crash, 0.9f}); }
};

// The intro riff: four chugs on E, then two chords that ring; the second half turns around.
void riff(Writer& w, int bar, bool turnaround)
{
    for (int i = 0; i < 4; ++i)
        w.chug(at(bar, 0.5 * i), kE, i != 0);
    w.bassEighths(bar, 0, 4, kE);
    if (!turnaround) {
        w.chug(at(bar, 2), kG, false, kTicksPerBeat);
        w.chug(at(bar, 3), kA, false, kTicksPerBeat);
        w.bassEighths(bar, 2, 2, kG);
        w.bassEighths(bar, 3, 2, kA);
    } else {
        w.chug(at(bar, 2), kD, false, kTicksPerBeat);
        w.chug(at(bar, 3), kC, false, kEighth);
        w.chug(at(bar, 3.5), kB, false, kEighth);
        w.bassEighths(bar, 2, 2, kD);
        w.bassEighths(bar, 3, 1, kC);
        w.bassEighths(bar, 3.5, 1, kB);
    }
    w.beat(bar, false);
}

// Verse bar: an open chord, muted chugs, and an open chord to ring on beat three and four.
void verseBar(Writer& w, int bar, int root, bool withLick, int lickVariant)
{
    const bool muted[] = {false, true, true, false, true, true};
    // With a lick only the first four chugs are played, ending at beat 2, where eight sixteenths
    // fill the two beats left. Without one, six chugs reach beat 3 and a chord takes the last
    // beat.
    for (int i = 0; i < (withLick ? 4 : 6); ++i)
        w.chug(at(bar, 0.5 * i), root, muted[i]);
    if (withLick) {
        if (lickVariant == 0)
            w.lick(bar, 2, {59, 62, 64, 62, 59, 57, 55, 52});
        else
            w.lick(bar, 2, {64, 67, 69, 67, 64, 62, 59, 62});
    } else {
        w.chug(at(bar, 3), root, false, kTicksPerBeat);
    }
    w.bassEighths(bar, 0, 8, root);
    w.beat(bar, false);
}

// Chorus bar: a held chord, then two eighths to drive into the next bar.
void chorusBar(Writer& w, int bar, int root)
{
    hold(w.song.guitar, at(bar), beats(2.5), powerChord(root), 2);
    w.chug(at(bar, 3), root, false);
    w.chug(at(bar, 3.5), root, false);
    w.bassEighths(bar, 0, 6, root);
    // bassEighths takes an octave off, so adding 12 here makes these two notes sound an octave
    // above the rest of the bar: 48 after 36 for kC.
    w.bassEighths(bar, 3, 2, root + 12);
    w.beat(bar, true);
}

std::vector<int> triad(int root, bool minor)
{
    return chordOf(root + 12, {0, minor ? 3 : 4, 7});
}

void verse(Writer& w, int first, int variant)
{
    const int roots[] = {kE, kC, kG, kD};
    for (int i = 0; i < 8; ++i) {
        const int root = roots[i % 4];
        // Each verse uses both licks, one per four bars; variant 1 swaps their order, so the
        // second verse opens with the other one.
        verseBar(w, first + i, root, i % 4 == 3, (i / 4 + variant) % 2);
        w.pad(first + i, triad(root, root == kE), 0.45f);
    }
    w.crash(first);
    w.fill(first + 7);
}

void chorus(Writer& w, int first)
{
    const int roots[] = {kC, kG, kD, kE};
    for (int i = 0; i < 8; ++i) {
        chorusBar(w, first + i, roots[i % 4]);
        w.pad(first + i, triad(roots[i % 4], roots[i % 4] == kE), 0.8f);
    }
    w.crash(first);
    w.crash(first + 4);
    w.fill(first + 7);
}

} // namespace

Song emberRoad()
{
    Song song;
    song.folder = "ember-road";
    // Microseconds per beat: 60,000,000 / 480,000 = 125.
    song.tempo = {{0, 480000}}; // 125 beats per minute
    song.guitarTone = GuitarTone::Drive;
    song.backingVoice = BackingVoice::Pad;
    song.seed = 0x3A1D;
    Writer w{song};
    drumEvery(song.drums, Drum::Sticks, at(0), at(1), kTicksPerBeat, 0.9f);
    w.crash(1);
    for (int i = 0; i < 4; ++i)
        riff(w, 1 + i, i % 2 == 1);
    w.fill(4);
    verse(w, 5, 0);
    chorus(w, 13);
    verse(w, 21, 1);
    chorus(w, 29);
    riff(w, 37, false);
    // Two bars less one beat: seven beats of ringing in four-beat bars.
    hold(song.guitar, at(38), 2 * kTicksPerBar - kTicksPerBeat, powerChord(kE), 2);
    hold(song.bass, at(38), 2 * kTicksPerBar - kTicksPerBeat, {kE - kBassDrop});
    w.crash(38);
    song.drums.push_back({at(38), Drum::Kick, 1.0f});
    w.pad(38, triad(kE, true), 0.7f);
    finishPart(song.guitar, kChordWindow);
    finishPart(song.bass, kChordWindow);
    return song;
}

} // namespace fbz::song
