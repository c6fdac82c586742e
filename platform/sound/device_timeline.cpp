#include "platform/sound/device_timeline.h"

#include <algorithm>

namespace fbz::sound
{
namespace
{

// 50 ppm: more than a sound card's crystal is off, little enough to stay within a fraction
// of a millisecond between two readings that come right after an update.
constexpr double kCreep = 0.00005;

} // namespace

void DeviceTimeline::observe(double nowMs, double clockMs)
{
    const double bound = nowMs - clockMs;
    if (!known_) {
        zeroAt_ = bound;
        lastNow_ = nowMs;
        known_ = true;
        return;
    }
    zeroAt_ += kCreep * std::max(0.0, nowMs - lastNow_);
    lastNow_ = std::max(lastNow_, nowMs);
    zeroAt_ = std::min(zeroAt_, bound);
}

} // namespace fbz::sound
