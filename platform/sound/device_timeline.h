#pragma once

namespace fbz::sound
{

// When the device's mixing clock (the time of the frames it has mixed) stood at 0, on the
// wall clock, for an output that plays each update at once. An update that mixes up to
// clock time c is never done before the wall time its frames are due, so every reading
// bounds that start: it lies no later than now minus c; the earliest bound is kept. Updates
// run late by up to half their period in a slowly drifting pattern, so the bound is close
// within a second or two of mixing, and then knows when every update is heard, however
// late it was done. It creeps later slowly, so that a mixing clock that runs slow against
// the wall clock is followed. All times in milliseconds.
class DeviceTimeline
{
  public:
    void observe(double nowMs, double clockMs);
    bool known() const { return known_; }
    // The wall time at which clock time `clockMs` is heard.
    double wallOf(double clockMs) const { return zeroAt_ + clockMs; }

  private:
    double zeroAt_ = 0;
    double lastNow_ = 0;
    bool known_ = false;
};

} // namespace fbz::sound
