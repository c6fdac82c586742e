#pragma once

#include "charts/play_choices.h"
#include "gameplay/song_pause.h"
#include "gameplay/song_timeline.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

struct Chart;
class PauseMenu;
struct SoundStream;

// The song being played: what the play loop, the receiver of its input and the match's
// messages share while it runs; playSong starts its clock, timeline and pause anew. Main
// thread only.
struct SongState {
    bool running = true; // false once stopSong was called
    bool cooperative = false;
    bool showOthers = false;                // the other players' highways are shown in this song
    std::int32_t localInstrument = kGuitar; // kGuitar or kBass
    Chart* chart = nullptr;
    // The song's stems while it plays; the play phase clears them when it ends, also after a
    // song that never started, so a late score report finds nothing to turn down.
    SoundStream* playerStem = nullptr;
    SoundStream* otherStem = nullptr;
    double speedMultiplier = 1.0; // effective, at least 1.0
    double songClock = 0.0;       // seconds since the lead-in started
    // The local player's hits and misses along the song, in song time (from the audio start).
    SongTimeline timeline;
    // Seconds the player hears the song late (strums are judged that much earlier) and sees
    // the screen late (notes are drawn that much ahead); set by the play phase.
    double audioDelay = 0.0;
    double videoDelay = 0.0;
    // The pause menu of the song; alone (canStop) it stops the song, in a match it does not.
    SongPause pause;
    bool canStop = false;
    PauseMenu* pauseMenu = nullptr; // shows `pause` over the song; none without one
    bool closedInLeadIn = false;    // the window closed before the song's audio started
    // Lines shown at the top of the local highway; empty in a song played for its score.
    std::vector<std::wstring> banner;
};

// Ends the song at the next frame of the play loop: the menu, the match or the network
// stopped it.
inline void stopSong(SongState& song)
{
    song.running = false;
}

} // namespace fbz
