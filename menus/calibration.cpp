/*
 * Estimates the audio delay from strums played to a click track: each click is paired with its
 * nearest strum, and the median offset becomes the proposal.
 */
#include "menus/calibration.h"

#include <cmath>

namespace fbz
{

std::vector<double> measuredClickTimesMs()
{
    std::vector<double> times;
    for (int click = kCountInClicks; click < kClickTrackClicks; ++click)
        times.push_back(clickTimeMs(click));
    return times;
}

// Keeps one result per click, empty if no strum is near enough. Offsets are positive for late
// strums: for a click at 1000, strums at 960 and 1030 give -40 and 30, and 30 wins if within the
// limit. One strum may answer two clicks.
std::vector<std::optional<float>> strumOffsets(const std::vector<double>& clicksMs,
                                               const std::vector<double>& strumsMs)
{
    std::vector<std::optional<float>> offsets;
    for (const double click : clicksMs) {
        std::optional<double> nearest;
        for (const double strum : strumsMs) {
            const double offset = strum - click;
            if (std::fabs(offset) <= kCalibrationOutlierMs &&
                (!nearest || std::fabs(offset) < std::fabs(*nearest)))
                nearest = offset;
        }
        offsets.push_back(nearest ? std::optional<float>(static_cast<float>(*nearest))
                                  : std::nullopt);
    }
    return offsets;
}

AudioCalibration measureAudioDelay(const std::vector<double>& clicksMs,
                                   const std::vector<double>& strumsMs)
{
    std::vector<float> answered;
    for (const std::optional<float>& offset : strumOffsets(clicksMs, strumsMs)) {
        if (offset)
            answered.push_back(*offset);
    }
    AudioCalibration calibration;
    calibration.timing = summarizeHitTiming(std::move(answered));
    // With too few answered clicks proposedDelayMs keeps its initial state.
    if (calibration.timing.hits >= kMinCalibrationStrums)
        calibration.proposedDelayMs =
            static_cast<std::int32_t>(std::lround(calibration.timing.medianMs));
    return calibration;
}

} // namespace fbz
