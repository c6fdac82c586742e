#pragma once

// A sound system on OpenAL Soft's null device (./test sets ALSOFT_DRIVERS=null), or on its
// own silent output when `output` says so, and a temporary folder for the Ogg files a test
// makes.

#include "platform/sound/sound_system.h"
#include "tests/support/ogg_fixture.h"
#include "tests/support/temp_dir.h"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace fbz::test
{

class SoundSystemTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_EQ(system.setOutput(output), sound::kResultOk);
        ASSERT_EQ(system.init(sound::kDefaultChannels, sound::kInitStreamFromUpdate),
                  sound::kResultOk);
    }

    // Writes `name` in the temporary folder and returns its path.
    std::string ogg(const std::string& name, const OggTone& tone = {})
    {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeOgg(path, tone)) << path;
        return path;
    }

    sound::Sound* load(const std::string& path, bool asStream)
    {
        sound::Sound* sound = nullptr;
        const sound::Result result =
            asStream ? system.createStream(path.c_str(), sound::kModeStream, &sound)
                     : system.createSound(path.c_str(), sound::kModeSample, &sound);
        EXPECT_EQ(result, sound::kResultOk) << path;
        return sound;
    }

    // Calls update() every `stepMs` until `channel` stops or `limitMs` passed; returns
    // whether it stopped.
    bool playToEnd(sound::Channel channel, int stepMs = 10, int limitMs = 10000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        bool playing = true;
        while (playing && std::chrono::steady_clock::now() < until) {
            system.update();
            channel.isPlaying(&playing);
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
        }
        return !playing;
    }

    sound::OutputType output = sound::kOutputAutoDetect;
    TempDir dir;
    sound::System system;
};

// A test run once on the device and once on the silent output.
class OnEachOutput : public SoundSystemTest, public testing::WithParamInterface<sound::OutputType>
{
  protected:
    OnEachOutput() { output = GetParam(); }
};

inline std::string outputName(const testing::TestParamInfo<sound::OutputType>& info)
{
    return info.param == sound::kOutputNoSound ? "Silent" : "Device";
}

inline double elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

} // namespace fbz::test
