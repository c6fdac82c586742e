// SoundStream: how stems, previews and fail sounds load, play, change volume and report
// failures.

#include "platform/sound/sound_stream.h"
#include "tests/support/al_probe.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <string>

namespace fbz
{
namespace
{

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

// Members are destroyed in reverse order, so the sound system goes before the directory whose
// files it may still have open. Streams made inside a test body are gone before either.
class SoundStreamTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so the tests can take a
        // working system and a two-second stereo guitar.ogg for granted.
        ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
                  sound::kResultOk);
        ASSERT_TRUE(test::writeOgg(dir.file("guitar.ogg"), {2.0, 2, 44100}));
    }

    // Rebuilds the complete text expected on standard error, newline included, so an equality
    // check against it also catches a second line.
    std::string expectedLine(int result)
    {
        return "FMOD error! (" + std::to_string(result) + ") " + sound::errorString(result) + "\n";
    }

    test::TempDir dir;
    sound::System system;
};

TEST_F(SoundStreamTest, StartsWithHalfVolumeRecordedAndNoSound)
{
    SoundStream stream(system);
    EXPECT_EQ(stream.system, &system);
    EXPECT_EQ(stream.sound, nullptr);
    EXPECT_FLOAT_EQ(stream.volume, 0.5f);
    EXPECT_TRUE(stream.channel.isNull());
    EXPECT_EQ(stream.loaded, 0);
}

TEST_F(SoundStreamTest, AMissingFileIsSilent)
{
    for (bool asStream : {true, false}) {
        SoundStream stream(system);
        CaptureStderr();
        EXPECT_FALSE(stream.open(dir.file("drums.ogg").c_str(), asStream));
        // The capture is still running: setting the volume, playing and stopping after the failed
        // open must print nothing and must leave lastResult at the value open gave it.
        stream.setVolume(0.2f);
        EXPECT_FALSE(stream.play());
        stream.stop();
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(stream.lastResult, sound::kResultFileNotFound);
        EXPECT_EQ(stream.loaded, 0);
        EXPECT_EQ(stream.sound, nullptr);
    }
}

TEST_F(SoundStreamTest, ACorruptFileReportsOneLineAndPlayingItFailsWithoutACall)
{
    // 3000 bytes of 0x17 exist on disk but hold no Ogg data, so open gets past the missing-file
    // case and fails on the content.
    ASSERT_TRUE(test::writeFile(dir.file("song.ogg"), std::string(3000, '\x17')));
    for (bool asStream : {true, false}) {
        SoundStream stream(system);
        CaptureStderr();
        EXPECT_FALSE(stream.open(dir.file("song.ogg").c_str(), asStream));
        const std::string opened = GetCapturedStderr();
        // ASSERT, because a good result and a missing file print nothing, and the comparison with
        // an expected line would then make no sense.
        ASSERT_NE(stream.lastResult, sound::kResultOk);
        ASSERT_NE(stream.lastResult, sound::kResultFileNotFound);
        EXPECT_EQ(opened, expectedLine(stream.lastResult));
        // rfind with start position 0 can match only at index 0, which makes this a starts-with
        // check that does not depend on expectedLine.
        EXPECT_EQ(opened.rfind("FMOD error! (", 0), 0u);

        const int openResult = stream.lastResult;
        CaptureStderr();
        EXPECT_FALSE(stream.play());
        EXPECT_EQ(GetCapturedStderr(), "");
        EXPECT_EQ(stream.lastResult, openResult); // no call was made
        EXPECT_TRUE(stream.channel.isNull());
        EXPECT_TRUE(test::busySources().empty());
    }
}

TEST_F(SoundStreamTest, StreamsAndWholeSoundsPlayAndReuseTheirChannel)
{
    for (bool asStream : {true, false}) {
        SCOPED_TRACE(asStream ? "stream" : "whole");
        SoundStream stream(system);
        ASSERT_TRUE(stream.open(dir.file("guitar.ogg").c_str(), asStream));
        EXPECT_EQ(stream.loaded, 1);
        EXPECT_EQ(stream.lastResult, sound::kResultOk);
        EXPECT_EQ(stream.sound->isStream(), asStream);
        ASSERT_TRUE(stream.play());
        // The second play has to take over the channel of the first: one busy source is expected
        // after both, where a new channel would give two.
        ASSERT_TRUE(stream.play());
        system.update();
        EXPECT_EQ(test::busySources().size(), 1u);
        bool playing = false;
        EXPECT_EQ(stream.channel.isPlaying(&playing), sound::kResultOk);
        EXPECT_TRUE(playing);

        // stop lets go of the sound as well as the source, so the play that follows has nothing to
        // start and returns false.
        stream.stop();
        EXPECT_EQ(stream.sound, nullptr);
        EXPECT_TRUE(test::busySources().empty());
        EXPECT_FALSE(stream.play());
    }
}

TEST_F(SoundStreamTest, AFailedPlayIsReported)
{
    // With a single channel, the first stream holds the only one and the second finds none. The
    // system is declared before the streams so that it outlives them.
    sound::System small;
    ASSERT_EQ(small.init(1, sound::kInitStreamFromUpdate), sound::kResultOk);
    SoundStream first(small);
    SoundStream second(small);
    ASSERT_TRUE(first.open(dir.file("guitar.ogg").c_str(), true));
    ASSERT_TRUE(second.open(dir.file("guitar.ogg").c_str(), true));
    ASSERT_TRUE(first.play());
    CaptureStderr();
    EXPECT_FALSE(second.play());
    EXPECT_EQ(GetCapturedStderr(), expectedLine(sound::kResultChannelAlloc));
    EXPECT_EQ(second.lastResult, sound::kResultChannelAlloc);
}

struct VolumeStep {
    float set;
    float channelGain; // what the device holds afterwards
};

TEST_F(SoundStreamTest, VolumeChangesOnlyWhenItDiffersFromTheLastOneSet)
{
    // The record starts at 0.5 while the channel plays at full volume: a first 0.5 (the
    // error volume of a fresh stem) is skipped.
    const VolumeStep steps[] = {{0.5f, 1.0f}, {0.3f, 0.3f}, {0.3f, 0.3f},
                                {0.5f, 0.5f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    SoundStream stream(system);
    ASSERT_TRUE(stream.open(dir.file("guitar.ogg").c_str(), true));
    ASSERT_TRUE(stream.play());
    system.update();
    // The rows share one stream and build on each other, so their order matters: 0.5 is skipped in
    // the first row, but by the fourth the record holds 0.3 and the same 0.5 reaches the source.
    for (const VolumeStep& step : steps) {
        SCOPED_TRACE(step.set);
        stream.setVolume(step.set);
        EXPECT_FLOAT_EQ(stream.volume, step.set);
        const auto busy = test::busySources();
        // busy[0] needs one entry, so the test ends here rather than index an empty list.
        ASSERT_EQ(busy.size(), 1u);
        EXPECT_FLOAT_EQ(busy[0].gain, step.channelGain);
    }
}

// If 0.2 were recorded here, a later setVolume(0.2) on a loaded sound would count as no change and
// never reach its channel.
TEST_F(SoundStreamTest, VolumeIsNotRecordedWithoutASound)
{
    SoundStream stream(system);
    stream.setVolume(0.2f);
    EXPECT_FLOAT_EQ(stream.volume, 0.5f);
}

TEST_F(SoundStreamTest, MasterVolumeReachesTheDevice)
{
    for (float volume : {0.4f, 0.0f, 1.0f}) {
        setMasterVolume(system, volume);
        EXPECT_FLOAT_EQ(test::listenerGain(), volume);
    }
}

// The return value tells whether the result is a failure, not whether a line was printed: a
// missing file returns true and prints nothing.
TEST(SoundResultReport, OnlyFailuresOtherThanAMissingFileArePrinted)
{
    struct Case {
        sound::Result result;
        bool failed;
        bool printed;
    };
    const Case cases[] = {{sound::kResultOk, false, false},
                          {sound::kResultFileNotFound, true, false},
                          {sound::kResultFormat, true, true},
                          {sound::kResultOutputInit, true, true}};
    for (const Case& c : cases) {
        CaptureStderr();
        EXPECT_EQ(reportSoundResult(c.result), c.failed);
        const std::string printed = GetCapturedStderr();
        EXPECT_EQ(!printed.empty(), c.printed) << c.result;
    }
}

} // namespace
} // namespace fbz
