/*
 * Composes a swung twelve-bar blues in A for guitar, bass, piano and drums. copperBoogie lays the
 * sections end to end by bar number: a count-in, two bars of riff, three choruses and an ending.
 * The bar-sized methods of Writer append to one shared Song. Riffs set their frets by hand and
 * licks rank their own pitches, while the bass waits for finishPart, which therefore runs after
 * everything has been written.
 */
#include "tools/fbzsong/compose.h"
#include "tools/fbzsong/demo_songs.h"

namespace fbz::song
{
namespace
{

// Shuffle: the second eighth of each beat comes two thirds of the way through it.
constexpr double kSwung = 2.0 / 3.0;
// Together the long and short halves fill one beat, provided kTicksPerBeat divides by three.
constexpr std::uint32_t kSwungLong = 2 * kTicksPerBeat / 3;
constexpr std::uint32_t kSwungShort = kTicksPerBeat / 3;
constexpr std::uint32_t kBarWindow = kTicksPerBar;
constexpr int kBassDrop = 12;
constexpr int kA = 45, kD = 50, kE = 40;

// Where a chord's riff sits on the frets: the root's fret; the fifth, sixth and seventh
// above it lie one, two and three frets further.
int riffFret(int root)
{
    // With the seventh three frets up, the riff reaches fret 3 over kA and fret 4 over the other
    // roots.
    return root == kA ? 0 : 1;
}

// The twelve bars of the blues in A.
constexpr int kBlues[12] = {kA, kA, kA, kA, kD, kD, kA, kA, kE, kD, kA, kE};

// Holds a reference, so the Song must outlive the Writer.
struct Writer {
    Song& song;

    // One swung pair of the boogie riff: the root with `interval` above it, twice.
    void riffPair(int bar, int beat, int root, int interval)
    {
        const int fret = riffFret(root);
        // Indexed by semitones above the root, with real entries only for 7, 9 and 10; an interval
        // above 10 would read past the end. For kD and 9 the pair becomes frets 1 and 3.
        const int fretOf[] = {0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 3};
        for (int half = 0; half < 2; ++half) {
            const double position = beat + (half == 0 ? 0.0 : kSwung);
            PartNote& note = strum(song.guitar, at(bar, position),
                                   half == 0 ? kSwungLong : kSwungShort, {root, root + interval});
            // Set here so finishPart leaves the shape alone; ranked by its first pitch, the strum
            // would get a single fret and the moving upper note would not show.
            note.frets = {fret, fret + fretOf[interval]};
            note.velocity = half == 0 ? 1.0f : 0.75f;
        }
    }

    void riff(int bar, int root)
    {
        const int intervals[] = {7, 9, 10, 9};
        for (int beat = 0; beat < 4; ++beat)
            riffPair(bar, beat, root, intervals[beat]);
    }

    // The walking boogie bass: up the chord to the sixth and octave, and back down.
    void walk(int bar, int root)
    {
        const int steps[] = {0, 4, 7, 9, 12, 9, 7, 4};
        for (int i = 0; i < 8; ++i) {
            // i / 2 is a whole-number division that gives the beat, so i = 3 lands at 1 + 2/3.
            // Over kA the bar runs 33, 37, 40, 42, 45 and back.
            const double position = i / 2 + (i % 2 == 0 ? 0.0 : kSwung);
            strum(song.bass, at(bar, position), i % 2 == 0 ? kSwungLong : kSwungShort,
                  {root - kBassDrop + steps[i]});
        }
    }

    // A lick of swung eighths; a length of 0 marks a rest.
    void lick(int bar, std::initializer_list<std::pair<int, double>> notes)
    {
        // Taken before the lick is added, so that fretByPitch ranks these notes alone and not the
        // riff before them.
        const std::size_t first = song.guitar.size();
        double position = 0.0;
        for (const auto& [pitch, length] : notes) {
            const std::uint32_t tick = at(bar, position);
            // Taken as the difference of two rounded positions, so each note ends on the very tick
            // where the next begins, even when a swung length does not round evenly.
            const std::uint32_t ring = at(bar, position + length) - tick;
            // A pitch of 0 plays nothing but still moves the position on by its length.
            if (pitch > 0) {
                if (length >= 1.0)
                    hold(song.guitar, tick, ring, {pitch});
                else
                    strum(song.guitar, tick, ring, {pitch});
            }
            position += length;
        }
        fretByPitch(song.guitar, first);
    }

    // Piano stabs on two and four, with a seventh chord.
    void stabs(int bar, int root)
    {
        // Raises kE from 40 to 52, near kA and kD, so the piano does not drop far down when the
        // chord changes. The intervals are the seventh, then the third and fifth an octave up; the
        // root is left to the bass.
        const int pianoRoot = root == kE ? root + 12 : root;
        for (double beat : {1.0, 3.0})
            song.harmony.push_back(
                {at(bar, beat), kTicksPerBeat / 3, chordOf(pianoRoot, {10, 16, 19}), 0.55f});
        song.harmony.push_back(
            {at(bar, 1 + kSwung), kTicksPerBeat / 4, chordOf(pianoRoot, {10, 16, 19}), 0.4f});
    }

    // The hits are grouped by drum, not by time, so song.drums is not in tick order after this.
    void shuffle(int bar)
    {
        auto& drums = song.drums;
        for (int beat = 0; beat < 4; ++beat) {
            drums.push_back({at(bar, beat), Drum::ClosedHat, 0.7f});
            drums.push_back({at(bar, beat + kSwung), Drum::ClosedHat, 0.45f});
        }
        drums.push_back({at(bar), Drum::Kick, 1.0f});
        drums.push_back({at(bar, 2), Drum::Kick, 0.9f});
        drums.push_back({at(bar, 2 + kSwung), Drum::Kick, 0.6f});
        drums.push_back({at(bar, 1), Drum::Snare, 0.9f});
        drums.push_back({at(bar, 3), Drum::Snare, 0.9f});
    }

    void tripletFill(int bar)
    {
        // Six triplet steps over the last two beats, snare then tom, growing from 0.6 to 0.9. The
        // 3.0 matters: whole-number division would pile the hits onto two positions.
        for (int i = 0; i < 6; ++i)
            song.drums.push_back(
                {at(bar, 2 + i / 3.0), i < 3 ? Drum::Snare : Drum::LowTom, 0.6f + 0.06f * i});
    }

    void crash(int bar) { song.drums.push_back({at(bar), Drum::Crash, 0.85f}); }
};

void rhythmChorus(Writer& w, int first)
{
    for (int i = 0; i < 12; ++i) {
        w.riff(first + i, kBlues[i]);
        w.walk(first + i, kBlues[i]);
        w.stabs(first + i, kBlues[i]);
        w.shuffle(first + i);
    }
    w.crash(first);
    w.tripletFill(first + 11);
}

// Call and answer: a lick over the first two bars of each line, the riff over the rest.
void leadChorus(Writer& w, int first)
{
    // Six bars hold a lick and the other six fall to the default riff. The lengths in each lick
    // add up to four beats, so it fills its bar without running into the next.
    for (int i = 0; i < 12; ++i) {
        const int bar = first + i;
        switch (i) {
        case 0:
            w.lick(bar,
                   {{72, kSwung}, {74, 1 - kSwung}, {75, kSwung}, {76, 1 - kSwung}, {76, 2.0}});
            break;
        case 1:
            w.lick(bar,
                   {{79, kSwung}, {76, 1 - kSwung}, {74, kSwung}, {72, 1 - kSwung}, {69, 2.0}});
            break;
        case 4:
            w.lick(bar, {{74, kSwung}, {77, 1 - kSwung}, {78, 1.0}, {81, 2.0}});
            break;
        case 5:
            w.lick(bar,
                   {{81, kSwung}, {78, 1 - kSwung}, {77, kSwung}, {74, 1 - kSwung}, {72, 2.0}});
            break;
        case 8:
            w.lick(bar, {{71, kSwung}, {74, 1 - kSwung}, {76, 3.0}});
            break;
        case 9:
            w.lick(bar,
                   {{74, kSwung}, {72, 1 - kSwung}, {69, kSwung}, {67, 1 - kSwung}, {69, 2.0}});
            break;
        default:
            w.riff(bar, kBlues[i]);
        }
        w.walk(bar, kBlues[i]);
        w.stabs(bar, kBlues[i]);
        w.shuffle(bar);
    }
    w.crash(first);
    w.tripletFill(first + 11);
}

void ending(Writer& w, int bar)
{
    for (int beat = 0; beat < 3; ++beat) {
        PartNote& stop = strum(w.song.guitar, at(bar, beat), kSwungLong, {kE, kE + 7});
        stop.frets = {1, 2};
        strum(w.song.bass, at(bar, beat), kSwungLong, {kE - kBassDrop});
        w.song.drums.push_back({at(bar, beat), Drum::Kick, 0.9f});
        w.song.drums.push_back({at(bar, beat), Drum::Crash, 0.5f});
    }
    // Four pitches sound but three frets show; the two lists need not match in length. As the last
    // guitar note it has no successor, so finishPart does not shorten its tail.
    PartNote& last = hold(w.song.guitar, at(bar + 1), 6 * kTicksPerBeat, {kA, 52, 55, 61}, 3);
    last.frets = {0, 2, 3};
    hold(w.song.bass, at(bar + 1), 6 * kTicksPerBeat, {kA - kBassDrop});
    w.crash(bar + 1);
    w.song.drums.push_back({at(bar + 1), Drum::Kick, 1.0f});
    w.song.harmony.push_back({at(bar + 1), 6 * kTicksPerBeat, chordOf(kA, {10, 16, 19}), 0.5f});
}

} // namespace

Song copperBoogie()
{
    Song song;
    song.folder = "copper-boogie";
    // Must equal the bar where the third chorus starts: 3 + 12 + 12. The tempo change uses it too,
    // so both move together.
    constexpr int kFastChorus = 27;
    song.tempo = {{0, 500000}, {at(kFastChorus), 400000}}; // 120, then 150 beats per minute
    song.guitarTone = GuitarTone::Crunch;
    song.backingVoice = BackingVoice::ElectricPiano;
    song.seed = 0xB0061E;
    Writer w{song};
    // The end is exclusive, so the clicks stop before the riff enters at bar 1.
    drumEvery(song.drums, Drum::Sticks, at(0), at(1), kTicksPerBeat, 0.9f);
    for (int bar = 1; bar < 3; ++bar) {
        w.riff(bar, kA);
        drumEvery(song.drums, Drum::ClosedHat, at(bar), at(bar + 1), kTicksPerBeat, 0.6f);
    }
    w.tripletFill(2);
    rhythmChorus(w, 3);
    leadChorus(w, 15);
    rhythmChorus(w, kFastChorus);
    ending(w, 39);
    // The guitar's riffs and licks already have frets, so here they are only sorted and have their
    // tails trimmed.
    finishPart(song.guitar, kBarWindow);
    // Each walking bar is a window of its own with five distinct pitches, so the pattern takes the
    // same frets whatever the root.
    finishPart(song.bass, kBarWindow);
    return song;
}

} // namespace fbz::song
