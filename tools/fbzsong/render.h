#pragma once
// Plays a composed song into its four stems.
#include "charts/chart.h"
#include "tools/fbzsong/song.h"
#include "tools/fbzsong/voices.h"

namespace fbz::song
{

struct Stems {
    Samples guitar; // guitar.ogg: exactly the charted guitar strums
    Samples rhythm; // rhythm.ogg: exactly the charted bass notes
    StereoSamples song;
    StereoSamples drums; // empty when the drums play in song.ogg
};

// Every note is timed through the tempo map of `chart` (the song's own notes.mid, built at
// the hardest difficulty), so the stems sound each strum when the game expects it, and the
// strums the chart marks as hammer-ons are played legato. All stems have the same length.
Stems renderStems(const Song& song, const Chart& chart);

} // namespace fbz::song
