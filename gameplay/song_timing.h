#pragma once

#include "charts/chart.h"
#include "gameplay/highway_geometry.h"

#include <cstdint>
#include <vector>

namespace fbz
{

// Chart ticks a note is on the highway before it reaches the strike line, at speed 1, in a
// chart of kReferenceTicksPerBeat ticks per beat.
constexpr double kLeadTicksAtSpeed1 = 3500.0;
// The division the lead-in was set for. A chart of another division scales its lead-in by
// its own ticks per beat over this one, so that the lead-in, and the hit window that is a
// part of the highway, last the same in beats (and so in seconds) whatever the division.
constexpr std::int32_t kReferenceTicksPerBeat = 480;
// Hit window per unit of speed multiplier, in highway units on either side of the line.
constexpr double kHitWindowPerSpeed = 14.0;

// The song position in chart ticks and the tempo it moves at. Clocks in seconds.
struct SongTiming {
    double speedMultiplier = 1.0;                  // at least 1.0
    double leadTicksAtSpeed1 = kLeadTicksAtSpeed1; // in the chart's own ticks
    double leadTicks = kLeadTicksAtSpeed1;
    double unitsPerTick = kStrikeDistance / kLeadTicksAtSpeed1; // highway units per tick
    double tickRate = 0.0;   // ticks per second of the tempo section in force
    double travelTime = 0.0; // seconds a note needs from release to the strike line
    double tickPosition = 0.0;
    std::int32_t tempoIndex = 0;
    double previousClock = 0.0; // song clock of the previous frame
};

// A speed multiplier below 1.0 plays as 1.0.
double effectiveSpeedMultiplier(double requested);

// The lead ticks at speed 1 of a chart with `ticksPerBeat` ticks per beat; a division the
// file did not give (0 or less) counts as the reference division.
double leadTicksAtSpeed1(std::int32_t ticksPerBeat);

// The timing at the start of a song: tick 0, the first tempo of the map in force.
SongTiming startTiming(const std::vector<TempoEntry>& tempoMap, double speedMultiplier,
                       std::int32_t ticksPerBeat);

// Seconds a faster player waits before the lead-in so that every player's audio starts
// together: the travel time at speed 1 minus this player's.
double synchWait(const SongTiming& timing, const std::vector<TempoEntry>& tempoMap);

// Advances tickPosition to songClock, taking at most one tempo change, which splits the
// advance at its start. Tempo entries are placed in song time, which begins audioOffset
// seconds after the lead-in start (0 during the lead-in itself). Returns true when the
// tempo changed, so the highways are re-timed with the new travelTime.
bool advanceTicks(SongTiming& timing, const std::vector<TempoEntry>& tempoMap,
                  std::int32_t lastTempoIndex, double songClock, double audioOffset);

// The lead-in ends on the first frame at or past leadTicks, up to a frame's ticks beyond it,
// and the audio starts on that frame: the ticks it ran over are taken back, so that the notes
// released from then on reach the strike line as the audio reaches them.
void startAudioTicks(SongTiming& timing);

// The song clock from the player stem's position: a position that has not moved since the
// previous frame is carried on by the engine timer (milliseconds, wrapping at 2^32), and the
// clock never goes back.
double songClockFromPosition(std::uint32_t positionMs, double audioOffset, double previousClock,
                             std::uint32_t timerMs, std::uint32_t lastTimerMs);

// Highway units a note moves per second at the tempo in force.
double unitsPerSecond(const SongTiming& timing);

// The tick position the highways show: videoDelay seconds ahead of the song, so that a
// picture that reaches the eyes that late shows the notes where the song is.
double drawnTickPosition(const SongTiming& timing, double videoDelay);

// Highway units by which the judgement sees the notes behind where they are drawn: a strum is
// judged audioDelay seconds earlier on the song clock than it came, against notes drawn
// videoDelay seconds ahead.
double judgementShift(const SongTiming& timing, double audioDelay, double videoDelay);

} // namespace fbz
