#include "gameplay/song_timing.h"

#include <algorithm>

namespace fbz
{

namespace
{

// A chart's tempo comes from the file: a rate of zero or less would stop the song clock and
// stretch the travel time without bound, so rates are kept at or above this.
constexpr double kMinTickRate = 1.0;

double usableRate(double ticksPerSecond)
{
    return ticksPerSecond > kMinTickRate ? ticksPerSecond : kMinTickRate;
}

} // namespace

double effectiveSpeedMultiplier(double requested)
{
    return requested > 1.0 ? requested : 1.0;
}

double leadTicksAtSpeed1(std::int32_t ticksPerBeat)
{
    const std::int32_t division = ticksPerBeat > 0 ? ticksPerBeat : kReferenceTicksPerBeat;
    return kLeadTicksAtSpeed1 * division / kReferenceTicksPerBeat;
}

SongTiming startTiming(const std::vector<TempoEntry>& tempoMap, double speedMultiplier,
                       std::int32_t ticksPerBeat)
{
    SongTiming timing;
    timing.speedMultiplier = effectiveSpeedMultiplier(speedMultiplier);
    timing.leadTicksAtSpeed1 = leadTicksAtSpeed1(ticksPerBeat);
    timing.leadTicks = timing.leadTicksAtSpeed1 / timing.speedMultiplier;
    timing.unitsPerTick = kStrikeDistance / timing.leadTicks;
    timing.tickRate = usableRate(tempoMap.empty() ? 0.0 : tempoMap[0].ticksPerSecond);
    timing.travelTime = timing.leadTicks / timing.tickRate;
    return timing;
}

double synchWait(const SongTiming& timing, const std::vector<TempoEntry>& tempoMap)
{
    if (tempoMap.empty())
        return 0.0;
    return timing.leadTicksAtSpeed1 / usableRate(tempoMap[0].ticksPerSecond) - timing.travelTime;
}

bool advanceTicks(SongTiming& timing, const std::vector<TempoEntry>& tempoMap,
                  std::int32_t lastTempoIndex, double songClock, double audioOffset)
{
    const std::int32_t last =
        std::min<std::int32_t>(lastTempoIndex, static_cast<std::int32_t>(tempoMap.size()) - 1);
    bool changed = false;
    double delta;
    if (timing.tempoIndex < last &&
        songClock - audioOffset > tempoMap[timing.tempoIndex + 1].seconds) {
        const TempoEntry& next = tempoMap[++timing.tempoIndex];
        const double partial =
            (next.seconds - timing.previousClock + audioOffset) * timing.tickRate;
        timing.tickRate = usableRate(next.ticksPerSecond);
        timing.travelTime = timing.leadTicks / timing.tickRate;
        delta = (songClock - audioOffset - next.seconds) * timing.tickRate + partial;
        changed = true;
    } else {
        delta = (songClock - timing.previousClock) * timing.tickRate;
    }
    timing.tickPosition += delta;
    timing.previousClock = songClock;
    return changed;
}

void startAudioTicks(SongTiming& timing)
{
    timing.tickPosition = std::min(timing.tickPosition, timing.leadTicks);
}

double songClockFromPosition(std::uint32_t positionMs, double audioOffset, double previousClock,
                             std::uint32_t timerMs, std::uint32_t lastTimerMs)
{
    double clock = positionMs / 1000.0 + audioOffset;
    if (clock == previousClock)
        clock += static_cast<std::uint32_t>(timerMs - lastTimerMs) / 1000.0;
    // After a frame carried on by the timer the position is behind the clock until it catches
    // up; the clock holds meanwhile rather than stepping back, which would carry the notes
    // back with it.
    return std::max(clock, previousClock);
}

double unitsPerSecond(const SongTiming& timing)
{
    return timing.unitsPerTick * timing.tickRate;
}

double drawnTickPosition(const SongTiming& timing, double videoDelay)
{
    return timing.tickPosition + videoDelay * timing.tickRate;
}

double judgementShift(const SongTiming& timing, double audioDelay, double videoDelay)
{
    return (audioDelay + videoDelay) * unitsPerSecond(timing);
}

} // namespace fbz
