// The calibration's measuring rule on scripted strum times: every click takes its nearest strum
// within 150 ms, the median of those offsets is the proposal, and too few answered clicks
// propose nothing.
#include "menus/calibration.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// A strum `offsets[i]` ms after measured click i, for as many clicks as there are offsets.
std::vector<double> strumsAt(const std::vector<double>& offsets)
{
    const std::vector<double> clicks = measuredClickTimesMs();
    std::vector<double> strums;
    for (std::size_t i = 0; i < offsets.size() && i < clicks.size(); ++i)
        strums.push_back(clicks[i] + offsets[i]);
    return strums;
}

std::vector<double> repeated(int n, double ms)
{
    return std::vector<double>(static_cast<std::size_t>(n), ms);
}

std::vector<double> joined(std::vector<double> a, const std::vector<double>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct MeasureCase {
    const char* what;
    std::vector<double> strums; // ms on the track's clock
    int answered;
    std::optional<int> proposed;
    float spread;
};

TEST(CalibrationRule, TheMedianOfTheStrumsOnTheClicksIsProposed)
{
    const std::vector<double> clicks = measuredClickTimesMs();
    const MeasureCase cases[] = {
        {"every strum 80 ms late", strumsAt(repeated(kMeasuredClicks, 80.0)), 16, 80, 0.0f},
        {"every strum 45 ms early", strumsAt(repeated(kMeasuredClicks, -45.0)), 16, -45, 0.0f},
        {"on time", strumsAt(repeated(kMeasuredClicks, 0.0)), 16, 0, 0.0f},
        {"jitter around 80: the median",
         strumsAt({70, 90, 75, 85, 80, 95, 65, 80, 82, 78, 88, 72, 80, 79, 81, 120}), 16, 80, 5.0f},
        {"an even count: between the middle two, rounded",
         strumsAt(joined(repeated(8, 80.0), repeated(8, 81.0))), 16, 81, 0.5f},
        {"strums beyond 150 ms are no answer to a click",
         strumsAt(joined(repeated(12, 60.0), {151.0, -151.0, 200.0, -240.0})), 12, 60, 0.0f},
        {"150 ms itself still counts", strumsAt(joined(repeated(9, 150.0), repeated(7, 10.0))), 16,
         150, 0.0f},
        {"a wild strum among late ones moves nothing",
         strumsAt(joined(repeated(15, 80.0), {-149.0})), 16, 80, 0.0f},
        {"eight answered clicks are enough", strumsAt(repeated(8, 30.0)), 8, 30, 0.0f},
        {"seven are too few", strumsAt(repeated(7, 30.0)), 7, std::nullopt, 0.0f},
        {"no strums", {}, 0, std::nullopt, 0.0f},
        {"strums on the count-in only", {0.0, 500.0, 1000.0, 1500.0}, 0, std::nullopt, 0.0f},
    };
    for (const MeasureCase& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioCalibration calibration = measureAudioDelay(clicks, c.strums);
        EXPECT_EQ(calibration.timing.hits, c.answered);
        EXPECT_EQ(calibration.proposedDelayMs, c.proposed);
        if (c.answered > 0) {
            EXPECT_FLOAT_EQ(calibration.timing.spreadMs, c.spread);
        }
    }
}

TEST(CalibrationRule, EachClickTakesOnlyItsNearestStrum)
{
    const std::vector<double> clicks = {2000.0, 2500.0};
    // Two strums on the first click: the nearer one counts, the other is left out. The second
    // click's strums come in any order.
    const std::vector<std::optional<float>> offsets =
        strumOffsets(clicks, {2120.0, 2030.0, 2610.0, 2440.0});
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], std::optional<float>(30.0f));
    EXPECT_EQ(offsets[1], std::optional<float>(-60.0f));
    // A click without a strum near it has none.
    EXPECT_EQ(strumOffsets({3000.0}, {3160.0, 2830.0})[0], std::nullopt);
}

TEST(CalibrationRule, TheClickTrackCountsInTwoBarsThenMeasuresSixteenClicks)
{
    const std::vector<double> clicks = measuredClickTimesMs();
    ASSERT_EQ(clicks.size(), static_cast<std::size_t>(kMeasuredClicks));
    EXPECT_DOUBLE_EQ(clicks.front(), kCountInClicks * kClickIntervalMs);
    EXPECT_DOUBLE_EQ(clicks[1] - clicks[0], 500.0); // 120 beats a minute
    // The track ends a beat after its last click, so strums up to 150 ms late still fall in it.
    EXPECT_DOUBLE_EQ(kClickTrackLengthMs - clicks.back(), kClickIntervalMs);
}

} // namespace
} // namespace fbz
