#include "demo_songs.h"

#include "charts/chart.h"

#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace fbz
{
namespace
{

using test::demoSongFolder;
using test::demoSongNames;

// The stems ring on briefly after the last note's tail, never longer than this.
constexpr double kEndTolerance = 1.0; // seconds
constexpr float kAudible = 0.01f;     // -40 dB
constexpr int kSampleRate = 44100;

struct Decoded {
    std::vector<float> mono; // the channels mixed
    bool opened = false;
    int channels = 0;
    long rate = 0;
    double seconds = 0.0; // decoded samples / rate
    float peak = 0.0f;
    double lastAudible = 0.0; // seconds
};

// Decodes every sample, so a damaged page anywhere shows.
Decoded decode(const std::string& path)
{
    Decoded result;
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0)
        return result;
    result.opened = true;
    const vorbis_info* info = ov_info(&file, -1);
    result.channels = info->channels;
    result.rate = info->rate;
    long frames = 0;
    for (;;) {
        float** pcm = nullptr;
        int section = 0;
        const long count = ov_read_float(&file, &pcm, 4096, &section);
        if (count <= 0)
            break;
        for (long i = 0; i < count; ++i) {
            float mixed = 0.0f;
            for (int c = 0; c < result.channels; ++c) {
                mixed += pcm[c][i];
                const float size = std::fabs(pcm[c][i]);
                result.peak = std::max(result.peak, size);
                if (size > kAudible)
                    result.lastAudible = static_cast<double>(frames + i) / result.rate;
            }
            result.mono.push_back(mixed);
        }
        frames += count;
    }
    result.seconds = static_cast<double>(frames) / result.rate;
    ov_clear(&file);
    return result;
}

bool exists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

double lastNoteEnd(const std::string& folder)
{
    Chart chart(folder + "/notes.mid");
    buildNotes(chart, kDifficultyCount - 1);
    double end = 0.0;
    for (const auto& notes : chart.notes)
        for (const ChartNote& note : notes)
            end = std::max(end, note.end);
    return end;
}

TEST(DemoStems, EveryStemDecodesAndEndsWithTheLastNote)
{
    for (const std::string& name : demoSongNames()) {
        const std::string folder = demoSongFolder(name);
        const double end = lastNoteEnd(folder);
        for (const char* stem : {"song.ogg", "guitar.ogg", "rhythm.ogg", "drums.ogg"}) {
            const std::string path = folder + "/" + stem;
            if (std::string(stem) == "drums.ogg" && !exists(path))
                continue; // a song may keep its drums in song.ogg
            SCOPED_TRACE(path);
            const Decoded decoded = decode(path);
            ASSERT_TRUE(decoded.opened);
            EXPECT_EQ(decoded.rate, kSampleRate);
            EXPECT_GE(decoded.seconds, end) << "the stem stops before the last note ends";
            EXPECT_LE(decoded.seconds, end + kEndTolerance);
            EXPECT_GT(decoded.peak, 0.1f) << "the stem is nearly silent";
            EXPECT_LT(decoded.peak, 1.0f) << "the stem clips";
        }
    }
}

// The player's stem carries the song clock: it must sound until the last note has been
// played, and the guitar and bass stems last exactly as long as each other.
TEST(DemoStems, PlayerStemsSoundUntilTheLastNote)
{
    for (const std::string& name : demoSongNames()) {
        SCOPED_TRACE(name);
        const std::string folder = demoSongFolder(name);
        Chart chart(folder + "/notes.mid");
        buildNotes(chart, kDifficultyCount - 1);
        const Decoded guitar = decode(folder + "/guitar.ogg");
        const Decoded bass = decode(folder + "/rhythm.ogg");
        EXPECT_EQ(guitar.channels, 1);
        EXPECT_EQ(bass.channels, 1);
        EXPECT_DOUBLE_EQ(guitar.seconds, bass.seconds);
        EXPECT_GE(guitar.lastAudible, chart.notes[0].back().start);
        EXPECT_GE(bass.lastAudible, chart.notes[1].back().start);
    }
}

// The energy of the sample-to-sample change: mostly the high frequencies, where a pick's
// attack stands out even from a compressed, overdriven note still ringing.
double energy(const std::vector<float>& samples, double from, double to)
{
    const auto first = static_cast<std::size_t>(std::max(0.0, from) * kSampleRate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to * kSampleRate));
    double sum = 0.0;
    for (std::size_t i = std::max<std::size_t>(first, 1); i < last; ++i) {
        const double change = static_cast<double>(samples[i]) - samples[i - 1];
        sum += change * change;
    }
    return sum;
}

// Each picked strum of the chart is heard as a pluck at its time in the player's stem:
// right after the strum the stem is brighter than right before it.
TEST(DemoStems, PlayerStemsPluckAtEveryStrumOfTheChart)
{
    constexpr double kWindow = 0.025; // seconds either side of the strum
    constexpr double kRise = 1.2;
    constexpr double kShare = 0.95; // lossy coding may smear an attack into what came before
    for (const std::string& name : demoSongNames()) {
        const std::string folder = demoSongFolder(name);
        Chart chart(folder + "/notes.mid");
        buildNotes(chart, kDifficultyCount - 1);
        const char* stems[] = {"guitar.ogg", "rhythm.ogg"};
        for (int instrument = 0; instrument < kInstrumentCount; ++instrument) {
            SCOPED_TRACE(name + "/" + stems[instrument]);
            const Decoded stem = decode(folder + "/" + stems[instrument]);
            int strums = 0, plucked = 0;
            std::int32_t lastChord = -1;
            for (const ChartNote& note : chart.notes[instrument]) {
                if (note.chordIndex == lastChord || note.hammerOn)
                    continue;
                lastChord = note.chordIndex;
                ++strums;
                const double before = energy(stem.mono, note.start - kWindow, note.start);
                const double after = energy(stem.mono, note.start, note.start + kWindow);
                plucked += after > before * kRise ? 1 : 0;
            }
            EXPECT_GE(plucked, kShare * strums) << plucked << " of " << strums;
        }
    }
}

} // namespace
} // namespace fbz
