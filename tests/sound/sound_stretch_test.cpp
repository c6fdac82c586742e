// Practice at a slower speed: a piece of a song stretched in time keeps its pitch, lasts its
// length over the speed, and plays as a stream on the device and on the silent output.

#include "platform/sound/stretched_source.h"
#include "tests/sound/sound_fixture.h"

#include <cmath>
#include <vector>

namespace fbz::test
{
namespace
{

// The tone has to lie within the 100 to 1000 Hz that dominantFrequency searches, or it could not
// be found.
constexpr double kTone = 440.0;

// Every frame of a finished stretch, interleaved.
std::vector<std::int16_t> wholeOutput(sound::StretchedSource& source)
{
    // The stretch is made on a worker thread, so the frame count is read only once the source is
    // complete and the count has stopped growing.
    while (!source.complete())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The buffer is sized in samples while read counts frames: 1000 stereo frames need 2000
    // elements.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(source.readyFrames()) *
                                      static_cast<std::size_t>(source.channels()));
    const std::size_t read =
        source.read(0, samples.data(), static_cast<std::size_t>(source.readyFrames()));
    EXPECT_EQ(static_cast<std::int64_t>(read), source.readyFrames());
    return samples;
}

// The strength of `frequency` in channel 0 of [first, first + count) (Goertzel).
double strengthAt(const std::vector<std::int16_t>& samples, int channels, int rate,
                  std::size_t first, std::size_t count, double frequency)
{
    // For 440 Hz at 44100 Hz this is about 1.996. The recurrence below keeps just its last two
    // values, so testing one frequency takes a single pass and no table.
    const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / rate);
    double previous = 0;
    double beforePrevious = 0;
    for (std::size_t i = first; i < first + count; ++i) {
        // Interleaved frames are stepped over whole, so the other channels never enter the sum.
        const double current = samples[i * static_cast<std::size_t>(channels)] +
                               coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // This is the squared magnitude. The caller only compares strengths, so no square root is
    // needed.
    return previous * previous + beforePrevious * beforePrevious -
           coefficient * previous * beforePrevious;
}

// The strongest frequency from 100 to 1000 Hz of the middle second of channel 0.
double dominantFrequency(const std::vector<std::int16_t>& samples, int channels, int rate)
{
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    // A piece shorter than a second is used whole, with first at 0. For four seconds at 22050 Hz
    // there are 88200 frames, and the 22050 from frame 33075 on are measured.
    const std::size_t count = std::min<std::size_t>(frames, static_cast<std::size_t>(rate));
    const std::size_t first = (frames - count) / 2;
    double best = 0;
    // Starting below zero lets even silence, with strength 0, set a result: the first frequency,
    // 100.
    double bestStrength = -1;
    // Steps of 0.5 Hz are much finer than the 4.4 Hz the test allows, and 0.5 is exact in binary,
    // so f gathers no rounding error over the 1801 passes.
    for (double f = 100; f <= 1000; f += 0.5) {
        const double strength = strengthAt(samples, channels, rate, first, count, f);
        if (strength > bestStrength) {
            bestStrength = strength;
            best = f;
        }
    }
    return best;
}

// The speed is a fraction of the song's own: 0.5 makes a piece last twice as long. Channels and
// rate are those of the file written for the case.
struct StretchCase {
    double speed;
    int channels;
    int rate;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// StretchCase. Without it a failing case is shown as raw bytes.
void PrintTo(const StretchCase& c, std::ostream* out)
{
    *out << c.speed << "x, " << c.channels << " channel(s) at " << c.rate;
}

class StretchKeepsPitch : public testing::TestWithParam<StretchCase>
{
  protected:
    TempDir dir;
};

TEST_P(StretchKeepsPitch, LengthIsThePieceOverTheSpeedAndTheToneStays)
{
    const StretchCase c = GetParam();
    const std::string path = dir.file("song.ogg");
    ASSERT_TRUE(writeOgg(path, {4.0, c.channels, c.rate, kTone}));
    // The piece runs from 1.0 to 3.0 seconds of a four-second file, so there is tone on both sides
    // of it and no silence gets in.
    constexpr double kPieceSeconds = 2.0;
    sound::StretchedSource source;
    ASSERT_EQ(source.open(path.c_str(), 1.0, kPieceSeconds, c.speed), sound::kResultOk);
    const std::vector<std::int16_t> samples = wholeOutput(source);

    const double seconds = static_cast<double>(samples.size()) / c.channels / c.rate;
    // At speed 0.6 the two seconds become 3.33, give or take 0.033.
    EXPECT_NEAR(seconds, kPieceSeconds / c.speed, 0.01 * kPieceSeconds / c.speed);
    EXPECT_EQ(source.totalFrames(), source.readyFrames());
    // Playing the samples more slowly would pass the length check but lower the tone with the
    // speed, to 220 Hz at 0.5 and 396 Hz at 0.9, both far outside the 4.4 Hz allowed.
    EXPECT_NEAR(dominantFrequency(samples, c.channels, c.rate), kTone, 0.01 * kTone);
}

INSTANTIATE_TEST_SUITE_P(Speeds, StretchKeepsPitch,
                         testing::Values(StretchCase{0.5, 1, 22050}, StretchCase{0.6, 2, 44100},
                                         StretchCase{0.75, 1, 44100}, StretchCase{0.9, 2, 22050},
                                         StretchCase{1.0, 2, 44100}));

TEST(StretchedPiece, BeforeTheFileAndPastItsEndThePieceIsSilent)
{
    TempDir dir;
    const std::string path = dir.file("song.ogg");
    constexpr int kRate = 22050;
    ASSERT_TRUE(writeOgg(path, {1.0, 1, kRate, kTone}));
    sound::StretchedSource source;
    // Half a second before the start, the whole tone, half a second past the end.
    ASSERT_EQ(source.open(path.c_str(), -0.5, 2.0, 1.0), sound::kResultOk);
    const std::vector<std::int16_t> samples = wholeOutput(source);
    // At speed 1.0 output frames match file frames, so places can be counted: 44100 mono samples,
    // with the tone from 11025 to 33075.
    ASSERT_EQ(samples.size(), 2u * kRate);
    // The largest absolute sample in [from, to). It works in int because the magnitude of -32768
    // does not fit in 16 bits.
    const auto loudest = [&](std::size_t from, std::size_t to) {
        int peak = 0;
        for (std::size_t i = from; i < to; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        return peak;
    };
    // The three ranges end at 10961, run from 11537 to 27562 and start at 34099, which leaves the
    // edges of the tone out of the checks.
    EXPECT_EQ(loudest(0, kRate / 2 - 64), 0);
    EXPECT_GT(loudest(kRate / 2 + 512, kRate + kRate / 4), 8000);
    EXPECT_EQ(loudest(kRate * 3 / 2 + 1024, 2 * kRate), 0);
}

// Each row has one thing wrong with it, so the result can be put down to that. NaN has its own row
// because it compares false with everything: a test for speed <= 0 or speed > 1 would let it
// through.
TEST(StretchedPiece, BadRequestsAreRefused)
{
    TempDir dir;
    const std::string path = dir.file("song.ogg");
    ASSERT_TRUE(writeOgg(path, {1.0, 1, 22050, kTone}));
    const struct {
        const char* label;
        std::string path;
        double length;
        double speed;
        sound::Result result;
    } cases[] = {
        {"missing file", dir.file("absent.ogg"), 1.0, 0.5, sound::kResultFileNotFound},
        {"no length", path, 0.0, 0.5, sound::kResultBadParameter},
        {"speed zero", path, 1.0, 0.0, sound::kResultBadParameter},
        {"faster than the song", path, 1.0, 1.5, sound::kResultBadParameter},
        {"not a number", path, 1.0, std::nan(""), sound::kResultBadParameter},
    };
    for (const auto& c : cases) {
        // A new source for each row keeps a refused open from influencing the next.
        sound::StretchedSource source;
        EXPECT_EQ(source.open(c.path.c_str(), 0.0, c.length, c.speed), c.result) << c.label;
    }
}

TEST(StretchedPiece, ALongStretchCanBeLeftUnfinished)
{
    TempDir dir;
    const std::string path = dir.file("song.ogg");
    // A minute at half speed makes two minutes of output, so the worker should still be busy when
    // the source is destroyed.
    ASSERT_TRUE(writeOgg(path, {60.0, 2, 44100, kTone}));
    auto source = std::make_unique<sound::StretchedSource>();
    ASSERT_EQ(source->open(path.c_str(), 0.0, 60.0, 0.5), sound::kResultOk);
    source.reset(); // the worker stops where it is; ASan sees what it touches afterwards
}

// The empty class gives the shared fixture a suite name of its own, under which it is instantiated
// for the outputs below.
class StretchedStream : public OnEachOutput
{
};

TEST_P(StretchedStream, PlaysForItsStretchedLengthAndAgain)
{
    constexpr double kPieceSeconds = 0.75;
    constexpr double kSpeed = 0.5;
    const std::string path = ogg("song.ogg", {2.0, 2, 44100, kTone});
    sound::Sound* stream = nullptr;
    ASSERT_EQ(system.createStretchedStream(path.c_str(), 0.5, kPieceSeconds, kSpeed, &stream),
              sound::kResultOk);
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->isStream());
    unsigned length = 0;
    ASSERT_EQ(stream->getLength(&length, sound::kTimeUnitMs), sound::kResultOk);
    // 0.75 seconds at half speed give 1500 ms, with one millisecond allowed for rounding.
    EXPECT_NEAR(length, kPieceSeconds / kSpeed * 1000, 1);

    // Played twice, as a practice loop plays its section again.
    for (int pass = 0; pass < 2; ++pass) {
        sound::Channel channel;
        // The second pass starts the same sound without reopening it. If it were still at its end
        // it would finish at once and fail the check on elapsed time.
        ASSERT_EQ(system.playSound(sound::kChannelFree, stream, false, &channel), sound::kResultOk);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(playToEnd(channel)) << "pass " << pass;
        // Playback must take more than 1400 ms, which catches a stream that drops its tail or runs
        // at the unstretched length of 750 ms.
        EXPECT_GT(elapsedMs(start), length - 100) << "pass " << pass;
        unsigned position = 0;
        channel.getPosition(&position, sound::kTimeUnitMs);
        // The channel is asked after the end and must still report its final place; a position
        // left at 0 fails.
        EXPECT_NEAR(position, length, 50) << "pass " << pass;
    }
    EXPECT_EQ(system.underrunCount(), 0u);
    EXPECT_EQ(stream->release(), sound::kResultOk);
}

INSTANTIATE_TEST_SUITE_P(Outputs, StretchedStream,
                         testing::Values(sound::kOutputAutoDetect, sound::kOutputNoSound),
                         outputName);

} // namespace
} // namespace fbz::test
