#pragma once

namespace fbz::sound
{

// Turns the playing position an audio device reports, which only moves once per mixing
// update (a staircase with steps of 5 to 50 ms), into a clock that follows the wall clock
// smoothly and never goes backwards. All times in milliseconds.
//
// The reported position is the device's position minus its output latency: the sample being
// heard. The clock keeps an estimate of the wall time at which position 0 was heard; right
// after a mixing update the device position is closest to the truth, so the estimate takes the
// earliest such time seen, creeping later slowly so that a device that runs slow is followed.
// When the sound is first heard the clock catches up with "now minus that time" at once; later
// it approaches it by at most a tenth of a millisecond per reading, or 10% faster or slower
// than the wall clock when it is more than 10 ms off. While the device is stuck (a stream that
// ran dry) the clock holds; when the device moves again the start time is found anew. Besides
// the first catch-up the clock jumps only when far behind.
class ChannelClock
{
  public:
    // Restarts at position `fromMs` at wall time `nowMs`; the device needs `latencyMs`
    // before that position is heard.
    void start(double nowMs, double fromMs, double latencyMs);
    // Takes the device's heard position `deviceMs` at wall time `nowMs` and returns the
    // smooth position.
    double sample(double nowMs, double deviceMs);
    double position() const { return reported_; }

  private:
    double zeroAt_ = 0;      // wall time at which position 0 was heard
    double lastNow_ = 0;     // wall time of the previous sample
    double reported_ = 0;    // the position last returned
    double startDevice_ = 0; // the device position at start
    double lastDevice_ = 0;  // the largest device position seen
    double largestStep_ = 0; // largest step of the device position seen: its update period
    bool anchored_ = false;  // the device position has moved since start
    bool stalled_ = false;   // the device stopped moving for longer than its update period
};

} // namespace fbz::sound
