/*
 * Builds the strums of a part and works out which frets they use. strum and hold append notes
 * without frets; a caller may then set them by hand or through fretByPitch, and finishPart fills
 * in the rest. A note whose frets are not empty counts as settled and is passed over. finishPart
 * compares neighbours and whole windows, so it belongs after the last note of the part.
 */
#include "tools/fbzsong/compose.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace fbz::song
{
namespace
{

constexpr int kOctave = 12;
constexpr int kFifth = 7;
// A held tail stops this long before the next strum, more than the chart loader's
// hammer-on reach of a third of a beat.
constexpr std::uint32_t kTailGap = kTicksPerBeat / 3 + kTicksPerBeat / 16;

// The first pitch, not the highest, places a chord on the neck, so pitches must not be empty.
int leadPitch(const PartNote& note)
{
    return note.pitches.front();
}

void assignWindow(std::vector<PartNote>& part, std::size_t first, std::size_t last)
{
    std::set<int> distinct;
    for (std::size_t i = first; i < last; ++i)
        if (part[i].frets.empty())
            distinct.insert(leadPitch(part[i]));
    std::map<int, int> rankOf;
    // The set runs upwards and size() is read before the insertion, so the ranks are 0, 1, 2 from
    // the lowest pitch. Equal pitches share a rank and so a fret.
    for (int pitch : distinct)
        rankOf.emplace(pitch, static_cast<int>(rankOf.size()));
    const int count = static_cast<int>(distinct.size());
    for (std::size_t i = first; i < last; ++i) {
        PartNote& note = part[i];
        if (!note.frets.empty())
            continue;
        const int rank = rankOf[leadPitch(note)];
        // Few pitches sit centred, many are spread over the whole neck. If there were five frets,
        // two pitches would take 1 and 2, while rank 3 of seven would land on 3 * 4 / 6 = 2.
        int base = count <= kFretCount
                       ? rank + (kFretCount - count) / 2
                       : static_cast<int>(std::lround(rank * (kFretCount - 1.0) / (count - 1)));
        // Moves a chord left until its rightmost fret fits; chordFrets must not exceed kFretCount,
        // or the base would turn negative.
        base = std::min(base, kFretCount - note.chordFrets);
        for (int f = 0; f < note.chordFrets; ++f)
            note.frets.push_back(base + f);
    }
}

} // namespace

std::uint32_t at(int bar, double beat)
{
    return static_cast<std::uint32_t>(bar) * kTicksPerBar + beats(beat);
}

std::uint32_t beats(double count)
{
    return static_cast<std::uint32_t>(std::lround(count * kTicksPerBeat));
}

std::vector<int> powerChord(int root)
{
    return {root, root + kFifth, root + kOctave};
}

std::vector<int> chordOf(int root, std::initializer_list<int> intervals)
{
    std::vector<int> pitches;
    for (int interval : intervals)
        pitches.push_back(root + interval);
    return pitches;
}

// The reference points into the vector and holds only until the next strum is appended, so adjust
// the note at once.
PartNote& strum(std::vector<PartNote>& part, std::uint32_t tick, std::uint32_t ringTicks,
                std::vector<int> pitches, int chordFrets)
{
    PartNote note;
    note.tick = tick;
    note.soundTicks = ringTicks;
    note.chartTicks = kStubTicks;
    note.pitches = std::move(pitches);
    note.chordFrets = chordFrets;
    part.push_back(note);
    return part.back();
}

PartNote& hold(std::vector<PartNote>& part, std::uint32_t tick, std::uint32_t ringTicks,
               std::vector<int> pitches, int chordFrets)
{
    PartNote& note = strum(part, tick, ringTicks, std::move(pitches), chordFrets);
    // The inner min keeps the unsigned subtraction from wrapping when the ring is shorter than the
    // gap; the tail is then a stub.
    note.chartTicks = std::max(kStubTicks, ringTicks - std::min(ringTicks, kTailGap));
    return note;
}

void finishPart(std::vector<PartNote>& part, std::uint32_t windowTicks)
{
    std::stable_sort(part.begin(), part.end(),
                     [](const PartNote& a, const PartNote& b) { return a.tick < b.tick; });
    // Windows lie on multiples of windowTicks from the start of the song, not from the first note.
    // windowTicks must not be zero.
    for (std::size_t first = 0; first < part.size();) {
        std::size_t last = first;
        const std::uint32_t window = part[first].tick / windowTicks;
        while (last < part.size() && part[last].tick / windowTicks == window)
            ++last;
        assignWindow(part, first, last);
        first = last;
    }
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
        const std::uint32_t gap = part[i + 1].tick - part[i].tick;
        if (gap == 0)
            continue; // two strums at one tick: the chart writer refuses the part
        // Stubs skip this step. A gap no longer than kTailGap leaves no room for a tail, and the
        // test avoids a wrapped subtraction.
        if (part[i].chartTicks > kStubTicks && part[i].chartTicks + kTailGap > gap)
            part[i].chartTicks = std::max(kStubTicks, gap > kTailGap ? gap - kTailGap : 0);
        part[i].chartTicks = std::min(part[i].chartTicks, gap / 2);
    }
}

void fretByPitch(std::vector<PartNote>& part, std::size_t first)
{
    assignWindow(part, first, part.size());
}

void drumEvery(std::vector<DrumHit>& drums, Drum drum, std::uint32_t from, std::uint32_t to,
               std::uint32_t step, float velocity)
{
    // `step` must be above zero or the loop would not end.
    for (std::uint32_t tick = from; tick < to; tick += step)
        drums.push_back({tick, drum, velocity});
}

} // namespace fbz::song
