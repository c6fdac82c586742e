/*
 * Decides when a menu frame may begin and, separately, whether that frame is drawn.
 */
#include "shell/frame_pacer.h"

#include <algorithm>

namespace fbz
{

FramePacer::FramePacer(int framesPerSecond)
    : period_(std::chrono::duration_cast<PaceClock::duration>(std::chrono::seconds(1)) /
              std::max(framesPerSecond, 1))
{
}

PaceClock::time_point FramePacer::nextFrame(PaceClock::time_point now)
{
    const PaceClock::time_point start = std::max(now, next_);
    // With a 20 ms period, a frame begun at 100 and asked for again at 105 waits until 120; asked
    // at 150, it begins at once.
    next_ = start + period_;
    return start;
}

void MenuDrawing::noteChange(PaceClock::time_point now)
{
    lastChange_ = now;
    changed_ = true;
}

bool MenuDrawing::due(PaceClock::time_point now)
{
    const bool draw =
        changed_ || now - lastChange_ < kMenuLivelyTime || now - lastDrawn_ >= kMenuIdleRedraw;
    changed_ = false;
    if (draw)
        lastDrawn_ = now;
    return draw;
}

} // namespace fbz
