#pragma once
// The demo songs that come with the game, one composition per file.
#include "tools/fbzsong/song.h"

#include <vector>

namespace fbz::song
{

// Hard rock in E minor at 125 beats per minute: palm-muted riffs and driven power chords.
Song emberRoad();
// A ballad in D major at 80 beats per minute: clean arpeggios, open chords, a sung-out
// bridge; the drums play inside the backing track.
Song lanternHarbor();
// A shuffle boogie in A that speeds up from 120 to 150 beats per minute for its last chorus.
Song copperBoogie();

// Every demo song, finished: frets assigned and the end of the last sound known.
std::vector<Song> demoSongs();

} // namespace fbz::song
