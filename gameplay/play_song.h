#pragma once

namespace fbz
{

struct PlayScreen;
struct PracticeLoop;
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

// Practises one section: after a lead-in in which its first notes travel, the stems of
// `setup` (made for the loop: stretched pieces from loop.startSeconds to loop.endSeconds)
// play again and again, each pass with the section's notes, the song clock running at
// loop.speed, until the song is stopped (stopSong, also by the pause menu's Restart and
// Quit) or the window closes; the pause menu stops a pass as it stops a song. Returns the
// local highway's score record over every pass, or null when the practice could not start
// (no stem, no tempo in the chart) or the window closed in its lead-in (song.closedInLeadIn).
ScoreRecord* playPractice(PlayScreen& screen, SongState& song, const SongSetup& setup,
                          const PracticeLoop& loop);

} // namespace fbz
