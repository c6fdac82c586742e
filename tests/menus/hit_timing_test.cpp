/*
 * Checks how a list of hit offsets in milliseconds becomes a summary, and how that summary becomes
 * a suggested change of the audio delay and two lines of text. Negative offsets are early hits,
 * positive ones late. Everything after the summary works from the summary alone, so its median,
 * spread and hit count decide whether a suggestion appears.
 */
#include "menus/hit_timing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// n hits at the same offset.
std::vector<float> repeated(int n, float ms)
{
    return std::vector<float>(static_cast<std::size_t>(n), ms);
}

// The first list is taken by value, so it can be extended and returned without touching the
// caller's.
std::vector<float> joined(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SummaryCase {
    const char* what;
    std::vector<float> offsets;
    int hits;
    float median;
    float spread;
};

TEST(HitTimingSummary, MedianAndSpreadOfTheHits)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The spread is the median distance from the median. For 30, -10 and 20 the median is 20, the
    // distances are 10, 30 and 0, and their median is 10. For -10, 10, 30 and 50 the median is 20,
    // the distances are 30, 10, 10 and 30, and the spread is 20.
    const SummaryCase cases[] = {
        {"no hits", {}, 0, 0.0f, 0.0f},
        {"one hit", {42.0f}, 1, 42.0f, 0.0f},
        {"odd count: the middle one", {30.0f, -10.0f, 20.0f}, 3, 20.0f, 10.0f},
        {"even count: between the middle two", {-10.0f, 10.0f, 30.0f, 50.0f}, 4, 20.0f, 20.0f},
        {"order does not matter", {50.0f, -10.0f, 30.0f, 10.0f}, 4, 20.0f, 20.0f},
        {"a few wild strums move neither", joined(repeated(18, 80.0f), {-150.0f, 160.0f}), 20,
         80.0f, 0.0f},
        {"all early", {-40.0f, -30.0f, -20.0f}, 3, -30.0f, 10.0f},
        {"an offset that is no number is left out", {10.0f, nan, 30.0f}, 2, 20.0f, 10.0f},
    };
    for (const SummaryCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HitTimingSummary summary = summarizeHitTiming(c.offsets);
        EXPECT_EQ(summary.hits, c.hits);
        EXPECT_FLOAT_EQ(summary.medianMs, c.median);
        EXPECT_FLOAT_EQ(summary.spreadMs, c.spread);
    }
}

TEST(HitTimingSummary, CountsTheHitsBeforeAndAfterTheirNotes)
{
    const HitTimingSummary summary = summarizeHitTiming({-20.0f, -5.0f, 0.0f, 10.0f, 30.0f, 45.0f});
    // The early hits are -20 and -5, the late ones 10, 30 and 45; together they make five of the
    // six hits.
    EXPECT_EQ(summary.early, 2);
    EXPECT_EQ(summary.late, 3); // a hit right on its note is neither
}

struct SuggestionCase {
    const char* what;
    std::vector<float> offsets;
    std::optional<std::int32_t> change;
    const char* text;
};

TEST(HitTimingSuggestion, OnlyFromEnoughHitsWellOffTheNotes)
{
    // A suggestion needs at least 20 hits and a median more than 10 ms from zero. In the mixed
    // case 15 hits at 2 and 10 at 200 have a mean of 81.2 but a median of 2, so nothing is
    // suggested. No suggestion means an empty text.
    const SuggestionCase cases[] = {
        {"late by 80 over 20 hits", repeated(20, 80.0f), 80, "Adjust audio delay by +80 ms"},
        {"early by 35 over 40 hits", repeated(40, -35.0f), -35, "Adjust audio delay by -35 ms"},
        {"19 hits are too few", repeated(19, 80.0f), std::nullopt, ""},
        {"exactly 10 ms off is close enough", repeated(30, 10.0f), std::nullopt, ""},
        {"exactly -10 ms off is close enough", repeated(30, -10.0f), std::nullopt, ""},
        {"just over 10 ms rounds to whole ms", repeated(30, 10.4f), 10,
         "Adjust audio delay by +10 ms"},
        {"the median decides, not the mean", joined(repeated(15, 2.0f), repeated(10, 200.0f)),
         std::nullopt, ""},
        {"no hits", {}, std::nullopt, ""},
    };
    for (const SuggestionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HitTimingSummary summary = summarizeHitTiming(c.offsets);
        EXPECT_EQ(suggestedAudioDelayChange(summary), c.change);
        EXPECT_EQ(audioDelaySuggestionText(summary), c.text);
    }
}

TEST(HitTimingSuggestion, TimingLineNamesMedianSpreadAndHits)
{
    // No hits give an empty line. A median of zero is still written with a plus sign.
    EXPECT_EQ(hitTimingText(summarizeHitTiming({})), "");
    EXPECT_EQ(hitTimingText(summarizeHitTiming({-12.0f, -8.0f, -4.0f})),
              "Hit timing: median -8 ms, spread 4 ms over 3 hits");
    EXPECT_EQ(hitTimingText(summarizeHitTiming(repeated(25, 0.0f))),
              "Hit timing: median +0 ms, spread 0 ms over 25 hits");
}

} // namespace
} // namespace fbz
