#pragma once

namespace fbz
{

struct PlayScreen;
struct ScoreRecord;
struct SongSetup;
struct SongState;

// Plays one song on the main thread, from the lead-in until the clock stem ends, the song is
// stopped (stopSong) or the window closes; pumps the engine and posts the sustain and network
// ticks to the device's receiver every frame. The player's stem drives the song clock, or
// without it the song, other or drum stem, in that order. Returns the local highway's score
// record (valid while the stages live), or null when the song could not start: no stem at
// all, no tempo in the chart, a stem that failed to play, or a window closed during the
// lead-in (song.closedInLeadIn is set then). The streams are stopped and released at the end.
ScoreRecord* playSong(PlayScreen& screen, SongState& song, const SongSetup& setup);

} // namespace fbz
