#pragma once

namespace fbz
{

struct Chart;
struct PlayResources;
struct ScoreRecord;
struct SoundStream;

// Plays one song on the main thread, from the lead-in until the player's stem ends, the song
// is stopped (songRunning cleared) or the window closes; pumps the engine and posts the
// sustain and network ticks to the device's receiver every frame. playerStem is the stem of
// the local instrument, otherStem the other instrument's; the player's stem drives the song
// clock, or without it the song, other or drum stem, in that order. Returns the local
// highway's score record (valid while the stages live), or null when the song could not
// start: no stem at all, no tempo in the chart, or a stem that failed to play. A window closed
// during the lead-in ends the process with exit code 1. The streams are stopped and released at the
// end.
ScoreRecord* playSong(bool cooperative, PlayResources& resources, bool connected, bool showPlayer2,
                      Chart& chart, SoundStream* songStream, SoundStream* playerStem,
                      SoundStream* otherStem, SoundStream* drumStream, double speedMultiplier);

} // namespace fbz
