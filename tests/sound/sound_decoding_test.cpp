// Decoding files of more than one part: chained Ogg streams, as a tool that joins files
// writes them.

#include "tests/sound/sound_fixture.h"

#include <ostream>

namespace fbz::test
{
namespace
{

// Joins two generated Ogg files byte for byte and checks how much of the result plays, once loaded
// whole and once streamed. The test compares the reported length of the whole sound and the
// playing time of the stream with the same expected number. A second part with the channel count
// and rate of the first adds its 600 ms; one that differs in either is left out.
struct ChainCase {
    const char* name;
    OggTone first;
    OggTone second;
    unsigned lengthMs; // of the sound loaded whole
};

// GoogleTest finds this by argument type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const ChainCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChainedFile : public SoundSystemTest, public testing::WithParamInterface<ChainCase>
{
};

TEST_P(ChainedFile, PlaysTheLinksThatKeepTheFirstLayout)
{
    const ChainCase c = GetParam();
    const std::string joined = dir.file("joined.ogg");
    ASSERT_TRUE(
        writeFile(joined, readFile(ogg("a.ogg", c.first)) + readFile(ogg("b.ogg", c.second))));

    sound::Sound* whole = load(joined, false);
    ASSERT_NE(whole, nullptr);
    unsigned length = 0;
    ASSERT_EQ(whole->getLength(&length, sound::kTimeUnitMs), sound::kResultOk);
    EXPECT_NEAR(length, c.lengthMs, 2);

    sound::Sound* stream = load(joined, true);
    ASSERT_NE(stream, nullptr);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelFree, stream, false, &channel), sound::kResultOk);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(playToEnd(channel, 10, 5000));
    // The 400 ms allowed for starting and polling stay below the 600 ms of a part, so one part too
    // many or too few still fails.
    EXPECT_NEAR(elapsedMs(start), c.lengthMs, 400);
}

INSTANTIATE_TEST_SUITE_P(
    Links, ChainedFile,
    testing::Values(
        ChainCase{"SameLayout", {0.6, 1, 22050, 440, 0.5f, 1}, {0.6, 1, 22050, 440, 0.5f, 2}, 1200},
        ChainCase{
            "MonoThenStereo", {0.6, 1, 22050, 440, 0.5f, 1}, {0.6, 2, 22050, 440, 0.5f, 2}, 600},
        ChainCase{
            "StereoThenMono", {0.6, 2, 44100, 440, 0.5f, 1}, {0.6, 1, 44100, 440, 0.5f, 2}, 600},
        ChainCase{"OtherRate", {0.6, 1, 22050, 440, 0.5f, 1}, {0.6, 1, 44100, 440, 0.5f, 2}, 600}),
    [](const testing::TestParamInfo<ChainCase>& info) { return info.param.name; });

} // namespace
} // namespace fbz::test
