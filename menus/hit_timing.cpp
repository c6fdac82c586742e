/*
 * Condenses the offsets of a song's hits into a median and a spread, then derives a delay change
 * and two texts from that summary. Medians are used for both figures, so a few extreme offsets
 * barely move them.
 */
#include "menus/hit_timing.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace fbz
{

namespace
{

// The middle value; the mean of the two middle ones for an even count. values is reordered.
float median(std::vector<float>& values)
{
    // Needs at least one value. For {3, 1, 10, 2} the element at index 2 is 3, the largest before
    // it is 2, and the result is 2.5.
    const std::size_t middle = values.size() / 2;
    std::nth_element(values.begin(), values.begin() + middle, values.end());
    const float upper = values[middle];
    if (values.size() % 2 != 0)
        return upper;
    const float lower = *std::max_element(values.begin(), values.begin() + middle);
    return (lower + upper) / 2.0f;
}

// Halves round away from zero: 12.5 gives 13 and -12.5 gives -13.
std::int32_t wholeMs(float ms)
{
    return static_cast<std::int32_t>(std::lround(ms));
}

} // namespace

HitTimingSummary summarizeHitTiming(std::vector<float> offsetsMs)
{
    HitTimingSummary summary;
    // A NaN would break the ordering that median() relies on.
    offsetsMs.erase(std::remove_if(offsetsMs.begin(), offsetsMs.end(),
                                   [](float ms) { return !std::isfinite(ms); }),
                    offsetsMs.end());
    if (offsetsMs.empty())
        return summary;
    summary.hits = static_cast<std::int32_t>(offsetsMs.size());
    // Must run before the offsets are overwritten below. An offset of exactly 0 counts as neither
    // early nor late.
    for (const float ms : offsetsMs) {
        summary.early += ms < 0.0f ? 1 : 0;
        summary.late += ms > 0.0f ? 1 : 0;
    }
    summary.medianMs = median(offsetsMs);
    // Offsets {8, 12, 20} have the median 12, become {4, 0, 8} and give a spread of 4.
    for (float& ms : offsetsMs)
        ms = std::fabs(ms - summary.medianMs);
    summary.spreadMs = median(offsetsMs);
    return summary;
}

std::optional<std::int32_t> suggestedAudioDelayChange(const HitTimingSummary& summary)
{
    // The unrounded median is compared: 10.0 suggests nothing, 10.4 suggests 10.
    if (summary.hits < kMinHitsForSuggestion ||
        std::fabs(summary.medianMs) <= kSuggestionThresholdMs)
        return std::nullopt;
    return wholeMs(summary.medianMs);
}

std::string hitTimingText(const HitTimingSummary& summary)
{
    if (summary.hits <= 0)
        return {};
    char text[96];
    std::snprintf(text, sizeof(text), "Hit timing: median %+d ms, spread %d ms over %d hits",
                  int(wholeMs(summary.medianMs)), int(wholeMs(summary.spreadMs)),
                  int(summary.hits));
    return text;
}

std::string audioDelaySuggestionText(const HitTimingSummary& summary)
{
    const std::optional<std::int32_t> change = suggestedAudioDelayChange(summary);
    if (!change)
        return {};
    char text[64];
    std::snprintf(text, sizeof(text), "Adjust audio delay by %+d ms", int(*change));
    return text;
}

} // namespace fbz
