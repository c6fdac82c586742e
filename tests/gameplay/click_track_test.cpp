// The click track the art tool made in data/ is the one the calibration measures against: its
// length, and a click starting on every beat, the first of each bar accented.
#include "menus/calibration.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// Where a click's first loud sample may lie after its place, ms: the click starts at full
// strength, and the encoder may smear its attack by a few samples.
constexpr double kOnsetToleranceMs = 2.0;
constexpr float kOnsetLevel = 0.1f;

std::vector<float> decodeMono(const std::string& path, long& rate)
{
    OggVorbis_File file;
    std::vector<float> samples;
    if (ov_fopen(path.c_str(), &file) != 0)
        return samples;
    rate = ov_info(&file, -1)->rate;
    int section = 0;
    for (;;) {
        float** pcm = nullptr;
        const long count = ov_read_float(&file, &pcm, 4096, &section);
        if (count <= 0)
            break;
        samples.insert(samples.end(), pcm[0], pcm[0] + count);
    }
    ov_clear(&file);
    return samples;
}

TEST(ClickTrack, EveryBeatClicksWhereTheCalibrationExpectsIt)
{
    const char* source = std::getenv("FBZ_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    long rate = 0;
    const std::vector<float> samples = decodeMono(std::string(source) + "/data/click.ogg", rate);
    ASSERT_FALSE(samples.empty());
    EXPECT_NEAR(samples.size() * 1000.0 / rate, kClickTrackLengthMs, 1.0);

    // The onsets: the first loud sample after a stretch of quiet.
    std::vector<double> onsetsMs;
    std::vector<float> peaks;
    std::size_t quietSince = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const float level = std::fabs(samples[i]);
        if (level >= kOnsetLevel) {
            if (i - quietSince > static_cast<std::size_t>(rate / 10) || onsetsMs.empty()) {
                onsetsMs.push_back(i * 1000.0 / rate);
                peaks.push_back(0.0f);
            }
            peaks.back() = std::max(peaks.back(), level);
            quietSince = i;
        }
    }
    ASSERT_EQ(onsetsMs.size(), static_cast<std::size_t>(kClickTrackClicks));
    for (int click = 0; click < kClickTrackClicks; ++click) {
        SCOPED_TRACE(click);
        EXPECT_NEAR(onsetsMs[click], clickTimeMs(click) + kOnsetToleranceMs / 2,
                    kOnsetToleranceMs / 2);
        if (click % kClicksPerBar != 0) {
            EXPECT_GT(peaks[click - click % kClicksPerBar], peaks[click]) << "the bar's accent";
        }
    }
}

} // namespace
} // namespace fbz
