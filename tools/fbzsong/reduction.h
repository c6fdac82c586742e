#pragma once
// The easier difficulties of a part, made from its hardest one.
#include "tools/fbzsong/song.h"

#include <vector>

namespace fbz::song
{

constexpr int kHardest = 3;

// The strums of `hard` a player of `difficulty` (0 "Very Easy" to 3 "Hard") gets: fewer of
// them on a coarser grid, fewer frets and smaller chords. Each kept strum keeps its time and
// its chart length.
std::vector<PartNote> reduceForDifficulty(const std::vector<PartNote>& hard, int difficulty);

} // namespace fbz::song
