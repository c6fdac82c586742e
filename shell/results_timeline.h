#pragma once
// The local song's timeline, which the play loop keeps frame by frame, as the results screen
// shows it.
#include "gameplay/song_timeline.h"
#include "menus/song_results.h"

namespace fbz
{

// Takes the highest level reached, the hits and misses along the song and the song's length
// (the song time of its last frame, none before the audio started).
void takeTimeline(SongResults& results, const SongTimeline& timeline);

} // namespace fbz
