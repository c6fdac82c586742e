#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fbz
{

// How a song's hits lay against their notes, in milliseconds, late positive.
struct HitTimingSummary {
    std::int32_t hits = 0;
    float medianMs = 0.0f;
    // The median distance of the hits from their median: half of them lie within it, and a
    // few wild strums do not widen it.
    float spreadMs = 0.0f;
    std::int32_t early = 0; // hits before their note
    std::int32_t late = 0;  // hits after it
};

// The fewest hits a suggestion is made from, and how far from 0 their median must be.
constexpr std::int32_t kMinHitsForSuggestion = 20;
constexpr float kSuggestionThresholdMs = 10.0f;

HitTimingSummary summarizeHitTiming(std::vector<float> offsetsMs);

// The change of audio delay, whole milliseconds, that would put the median hit on its note:
// a player who hits late has the sound late and raises the delay. None when there are too few
// hits or the median is close enough to 0.
std::optional<std::int32_t> suggestedAudioDelayChange(const HitTimingSummary& summary);

// "Hit timing: median +12 ms, spread 8 ms over 40 hits", or an empty text without hits.
std::string hitTimingText(const HitTimingSummary& summary);

// "Adjust audio delay by +12 ms", or an empty text without a suggestion.
std::string audioDelaySuggestionText(const HitTimingSummary& summary);

} // namespace fbz
