#pragma once

#include <cstdint>

namespace fbz
{

// Resume counts in this many steps of this many milliseconds before the song goes on.
constexpr int kCountInSteps = 3;
constexpr std::uint32_t kCountInStepMs = 500;

// The pause menu of a song and what the player chose in it. Alone, the menu stops the song
// (its clock, notes and audio stand still until the count-in after Resume has run); in a
// match the song runs on under it.
struct SongPause {
    bool menuOpen = false;
    bool stopped = false;    // the clock, the notes and the audio stand still
    bool countingIn = false; // Resume was chosen: the count-in runs, the song still stopped
    std::uint32_t countInStartMs = 0; // real time, milliseconds
    bool restart = false;             // play the song again from its lead-in
    bool abandoned = false;           // quit or left: the song's result is kept nowhere
};

// The stop action: opens the menu (again, during a count-in); a song alone stops.
void openPauseMenu(SongPause& pause, bool canStop);

// Resume: the menu closes; a stopped song counts in from nowMs.
void resumeSong(SongPause& pause, std::uint32_t nowMs);

// The number the count-in shows at nowMs (3, 2, 1), 0 when it does not run.
int countInNumber(const SongPause& pause, std::uint32_t nowMs);

// Ends the count-in once it has run: true when the song goes on now.
bool finishCountIn(SongPause& pause, std::uint32_t nowMs);

// Restart and Quit song (or Leave match): the menu closes and the song ends.
void restartSong(SongPause& pause);
void abandonSong(SongPause& pause);

} // namespace fbz
