#include "platform/sound/channel_clock.h"

#include <algorithm>
#include <cmath>

namespace fbz::sound
{
namespace
{

// How fast the estimate of the start time may creep later: 1 ms per second.
constexpr double kCreep = 0.001;
// The clock runs at most this much faster or slower than the wall clock while correcting an
// error larger than kCoarseErrorMs (after a stall, or when the device's updates were late for
// long). A smaller error is corrected by at most kFineCorrectionMs per reading, so that from
// one frame to the next at 60 Hz the clock moves with the wall clock to well within a
// millisecond.
constexpr double kSlew = 0.1;
constexpr double kCoarseErrorMs = 10;
constexpr double kFineCorrectionMs = 0.1;
// A clock further behind than this jumps; one further ahead holds still.
constexpr double kJumpMs = 150;
constexpr double kHoldMs = 40;
// The clock never leads the device position by more than two update periods, nor less
// than this (the first steps may be short).
constexpr double kMinLeadMs = 60;
// Steps larger than this are gaps (a stream restarted after starving), not update periods.
constexpr double kMaxPeriodMs = 250;

} // namespace

void ChannelClock::start(double nowMs, double fromMs, double latencyMs)
{
    fromMs = std::max(0.0, fromMs);
    zeroAt_ = nowMs + std::max(0.0, latencyMs) - fromMs;
    lastNow_ = nowMs;
    reported_ = fromMs;
    lastDevice_ = fromMs;
    startDevice_ = fromMs;
    largestStep_ = 0;
    anchored_ = false;
    stalled_ = false;
}

double ChannelClock::sample(double nowMs, double deviceMs)
{
    const double elapsed = std::max(0.0, nowMs - lastNow_);
    lastNow_ = std::max(lastNow_, nowMs);
    const bool advanced = deviceMs > lastDevice_;
    if (advanced) {
        const double step = deviceMs - lastDevice_;
        if (step <= kMaxPeriodMs)
            largestStep_ = std::max(largestStep_, step);
        lastDevice_ = deviceMs;
    }
    const bool moved = deviceMs > startDevice_;
    if (moved) {
        if (anchored_)
            zeroAt_ += kCreep * elapsed;
        if (stalled_ && advanced) {
            // Going again after a stall: the old start time no longer holds.
            zeroAt_ = nowMs - deviceMs;
            stalled_ = false;
        }
        zeroAt_ = std::min(zeroAt_, nowMs - deviceMs);
        const double lead = std::max(kMinLeadMs, 2 * largestStep_);
        if (nowMs - zeroAt_ - deviceMs > lead) {
            zeroAt_ = nowMs - deviceMs - lead;
            stalled_ = true;
        }
    }
    const double target = std::max(0.0, nowMs - zeroAt_);
    if (!anchored_ && !moved) {
        // Until the device has moved, the clock is the start-up estimate itself, yet it
        // does not run away from a device that never starts.
        reported_ = std::max(reported_, std::min(target, startDevice_ + kMinLeadMs));
        return reported_;
    }
    const bool firstMove = !anchored_;
    anchored_ = true;
    const double expected = reported_ + elapsed;
    const double error = target - expected;
    double next;
    // When the sound is first heard the start-up estimate gives way to the device at once if
    // it lags, rather than catching up over many frames.
    if (error > kJumpMs || (firstMove && error > 0)) {
        next = target;
    } else if (target < reported_ - kHoldMs) {
        next = reported_;
    } else {
        const double limit = std::abs(error) > kCoarseErrorMs
                                 ? kSlew * elapsed
                                 : std::min(kSlew * elapsed, kFineCorrectionMs);
        next = expected + std::clamp(error, -limit, limit);
    }
    reported_ = std::max(reported_, next);
    return reported_;
}

} // namespace fbz::sound
