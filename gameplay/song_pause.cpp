/*
 * Moves a song between running, stopped and counting in by flags alone; the time comes from the
 * caller, and a stopped song goes on only once finishCountIn returns true.
 */
#include "gameplay/song_pause.h"

namespace fbz
{

void openPauseMenu(SongPause& pause, bool canStop)
{
    pause.menuOpen = true;
    pause.countingIn = false;
    // A song already stopped stays stopped when the menu reopens during a count-in.
    pause.stopped = pause.stopped || canStop;
}

void resumeSong(SongPause& pause, std::uint32_t nowMs)
{
    pause.menuOpen = false;
    if (!pause.stopped)
        return;
    pause.countingIn = true;
    pause.countInStartMs = nowMs;
}

int countInNumber(const SongPause& pause, std::uint32_t nowMs)
{
    if (!pause.countingIn)
        return 0;
    // Unsigned subtraction survives a wrap of the timer; 0 to 499 ms is step 0 and shows 3, and
    // from 1500 ms the result is 0.
    const std::uint32_t step =
        static_cast<std::uint32_t>(nowMs - pause.countInStartMs) / kCountInStepMs;
    return step < static_cast<std::uint32_t>(kCountInSteps) ? kCountInSteps - static_cast<int>(step)
                                                            : 0;
}

bool finishCountIn(SongPause& pause, std::uint32_t nowMs)
{
    if (!pause.countingIn || countInNumber(pause, nowMs) > 0)
        return false;
    pause.countingIn = false;
    pause.stopped = false;
    return true;
}

void restartSong(SongPause& pause)
{
    pause.menuOpen = false;
    pause.countingIn = false;
    pause.restart = true;
}

void abandonSong(SongPause& pause)
{
    pause.menuOpen = false;
    pause.countingIn = false;
    pause.abandoned = true;
}

} // namespace fbz
