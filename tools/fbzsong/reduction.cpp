#include "tools/fbzsong/reduction.h"

#include <algorithm>
#include <cmath>

namespace fbz::song
{
namespace
{

struct Reduction {
    std::uint32_t gridTicks; // at most one strum starts in each cell of this grid
    int fretsUsed;           // the frets are squeezed onto the first this many
    int largestChord;
};

// "Very Easy": half notes, three frets, single notes; "Easy": quarter notes, four frets,
// two-note chords; "Medium": eighth notes, all frets, two-note chords; "Hard": everything.
constexpr Reduction kReductions[] = {
    {2 * kTicksPerBeat, 3, 1},
    {kTicksPerBeat, 4, 2},
    {kTicksPerBeat / 2, kFretCount, 2},
    {1, kFretCount, kFretCount},
};

int squeeze(int fret, int fretsUsed)
{
    return static_cast<int>(std::lround(fret * (fretsUsed - 1.0) / (kFretCount - 1)));
}

PartNote reduceStrum(const PartNote& note, const Reduction& reduction)
{
    PartNote kept = note;
    kept.frets.clear();
    for (int fret : note.frets) {
        const int squeezed = squeeze(fret, reduction.fretsUsed);
        if (std::find(kept.frets.begin(), kept.frets.end(), squeezed) == kept.frets.end())
            kept.frets.push_back(squeezed);
    }
    if (static_cast<int>(kept.frets.size()) > reduction.largestChord)
        kept.frets.resize(reduction.largestChord);
    return kept;
}

} // namespace

std::vector<PartNote> reduceForDifficulty(const std::vector<PartNote>& hard, int difficulty)
{
    const Reduction& reduction = kReductions[std::clamp(difficulty, 0, kHardest)];
    std::vector<PartNote> kept;
    std::uint32_t lastCell = 0;
    for (const PartNote& note : hard) {
        const std::uint32_t cell = note.tick / reduction.gridTicks;
        if (!kept.empty() && cell == lastCell)
            continue;
        lastCell = cell;
        kept.push_back(reduceStrum(note, reduction));
    }
    return kept;
}

} // namespace fbz::song
