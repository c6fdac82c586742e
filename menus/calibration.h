#pragma once
// Calibration: the click track the player strums to, and how the strums become a proposed
// audio delay. The art tool writes the track from the same constants, so the game knows where
// every click lies in it.
#include "menus/hit_timing.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace fbz
{

// data/click.ogg: a click on every beat at 120 beats a minute from its very start, an accented
// click at the start of every bar of four, and nothing after the last beat, so the track
// played again keeps the beat.
constexpr int kClickTrackBeatsPerMinute = 120;
constexpr double kClickIntervalMs = 60000.0 / kClickTrackBeatsPerMinute;
constexpr int kClicksPerBar = 4;
// The first two bars count the player in; the clicks after them are measured.
constexpr int kCountInClicks = 2 * kClicksPerBar;
constexpr int kMeasuredClicks = 16;
constexpr int kClickTrackClicks = kCountInClicks + kMeasuredClicks;
constexpr double kClickTrackLengthMs = kClickTrackClicks * kClickIntervalMs;
// A strum farther than this from every click is no answer to a click.
constexpr double kCalibrationOutlierMs = 150.0;
// Half of the measured clicks must have a strum for a proposal: fewer is a player who was not
// strumming along yet, and their median says little.
constexpr int kMinCalibrationStrums = kMeasuredClicks / 2;

// Where click `index` (0 is the first count-in click) lies in the track, ms.
constexpr double clickTimeMs(int index)
{
    return index * kClickIntervalMs;
}
// The measured clicks' times in the track, ms.
std::vector<double> measuredClickTimesMs();

struct AudioCalibration {
    // Offsets of the strums from their clicks, late positive; hits counts the clicks answered.
    HitTimingSummary timing;
    // The audio delay to set, whole ms; none with too few answered clicks.
    std::optional<std::int32_t> proposedDelayMs;
};

// Per click, the offset of the strum nearest to it (late positive) when that is within
// kCalibrationOutlierMs; none for a click without one. Times in ms on one clock, in any order.
std::vector<std::optional<float>> strumOffsets(const std::vector<double>& clicksMs,
                                               const std::vector<double>& strumsMs);

// Every click takes the strum nearest to it, when that is within kCalibrationOutlierMs; the
// median of those offsets is the proposal. Times in ms on one clock, in any order.
AudioCalibration measureAudioDelay(const std::vector<double>& clicksMs,
                                   const std::vector<double>& strumsMs);

} // namespace fbz
