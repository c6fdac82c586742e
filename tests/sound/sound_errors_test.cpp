// What the sound system answers to files it cannot play and to calls it cannot take.

#include "tests/sound/sound_fixture.h"

#include <ostream>

namespace fbz::test
{
namespace
{

// Checks how the sound system refuses what it cannot do: unplayable files, calls that come too
// early or too late, and arguments out of range. Each entry of kBadFiles makes its file inside the
// running test's temporary folder, and BadFile puts the path through both the stream and the
// sample loader. A file cut in half is the counterpart: it must load and end normally. The last
// two tests do without the fixture, because one needs a system that is not initialised yet and the
// other needs no system.
struct BadFileCase {
    const char* name;
    // Makes the file in `dir` and returns its path.
    std::string (*make)(const TempDir& dir);
    bool notFound; // result 23 rather than another error
};

void PrintTo(const BadFileCase& c, std::ostream* out)
{
    *out << c.name;
}

// The lambdas capture nothing, so they convert to the plain function pointer in `make`; a new
// entry has to take what it needs from `dir`.
const BadFileCase kBadFiles[] = {
    {"Missing", [](const TempDir& dir) { return dir.file("drums.ogg"); }, true},
    {"MissingFolder", [](const TempDir& dir) { return dir.file("nowhere/song.ogg"); }, true},
    {"EmptyPath", [](const TempDir&) { return std::string(); }, true},
    {"Empty",
     [](const TempDir& dir) {
         writeFile(dir.file("empty.ogg"), "");
         return dir.file("empty.ogg");
     },
     false},
    {"Garbage",
     [](const TempDir& dir) {
         writeFile(dir.file("garbage.ogg"), std::string(5000, '\x5a'));
         return dir.file("garbage.ogg");
     },
     false},
    {"OggHeaderOnly",
     [](const TempDir& dir) {
         writeOgg(dir.file("whole.ogg"), {1.0});
         // Forty bytes reach just past the fixed 27-byte header of an Ogg page, so the file starts
         // like a real one but holds no sound.
         writeFile(dir.file("cut.ogg"), readFile(dir.file("whole.ogg")).substr(0, 40));
         return dir.file("cut.ogg");
     },
     false},
    {"Folder", [](const TempDir& dir) { return dir.path(); }, false},
    {"ThreeChannels",
     [](const TempDir& dir) {
         // A complete file, refused for its channel count alone.
         writeOgg(dir.file("surround.ogg"), {0.5, 3, 44100});
         return dir.file("surround.ogg");
     },
     false},
};

class BadFile : public SoundSystemTest, public testing::WithParamInterface<BadFileCase>
{
};

TEST_P(BadFile, IsRefusedInBothModesWithoutASound)
{
    const BadFileCase c = GetParam();
    const std::string path = c.make(dir);
    for (bool asStream : {true, false}) {
        SCOPED_TRACE(asStream ? "stream" : "sample");
        // Starts as a non-null pointer that is never followed, so the null check below proves that
        // the failed call cleared it. Starting from null would pass even if the call left it
        // alone.
        sound::Sound* sound = reinterpret_cast<sound::Sound*>(&system);
        const sound::Result result =
            asStream ? system.createStream(path.c_str(), sound::kModeStream, &sound)
                     : system.createSound(path.c_str(), sound::kModeSample, &sound);
        EXPECT_EQ(sound, nullptr);
        EXPECT_NE(result, sound::kResultOk);
        // Compares two truths, so it works both ways: a missing file must give exactly this code,
        // and a file that exists but cannot be played must not.
        EXPECT_EQ(result == sound::kResultFileNotFound, c.notFound) << result;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, BadFile, testing::ValuesIn(kBadFiles),
                         [](const testing::TestParamInfo<BadFileCase>& info) {
                             // Becomes part of the test's name, so it must be unique in the table
                             // and made of letters, digits or underscores.
                             return info.param.name;
                         });

TEST_F(SoundSystemTest, ACutOffFilePlaysWhatItHoldsAndEnds)
{
    const std::string whole = ogg("whole.ogg", {2.0, 2, 44100});
    const std::string bytes = readFile(whole);
    const std::string cut = dir.file("cut.ogg");
    // The cut falls at half the byte count, wherever that is within the Ogg pages.
    ASSERT_TRUE(writeFile(cut, bytes.substr(0, bytes.size() / 2)));
    for (bool asStream : {true, false}) {
        SCOPED_TRACE(asStream ? "stream" : "sample");
        sound::Sound* sound = load(cut, asStream);
        ASSERT_NE(sound, nullptr);
        sound::Channel channel;
        ASSERT_EQ(system.playSound(sound::kChannelFree, sound, false, &channel), sound::kResultOk);
        EXPECT_TRUE(playToEnd(channel, 10, 5000));
        EXPECT_EQ(sound->release(), sound::kResultOk);
    }
}

// The order of the calls matters: the same setters that work before init() are refused after it.
TEST(SoundSystemCalls, WrongUseIsAnsweredWithACode)
{
    sound::System system;
    sound::Sound* sound = nullptr;
    EXPECT_EQ(system.createSound("x.ogg", sound::kModeSample, &sound), sound::kResultUninitialized);
    EXPECT_EQ(system.update(), sound::kResultUninitialized);
    // Neither refused init() may leave the system half open, since the valid one further down must
    // still succeed.
    EXPECT_EQ(system.init(0, sound::kInitStreamFromUpdate), sound::kResultBadParameter);
    EXPECT_EQ(system.init(32, 0x8000), sound::kResultBadParameter);

    unsigned caps = 1;
    // Set to something other than the expected answer, so that reading stereo shows the call wrote
    // it.
    sound::SpeakerMode mode = sound::kSpeakerModeRaw;
    ASSERT_EQ(system.getDriverCaps(0, &caps, &mode), sound::kResultOk);
    EXPECT_EQ(mode, sound::kSpeakerModeStereo);
    EXPECT_EQ(system.getDriverCaps(-1, &caps, &mode), sound::kResultBadParameter);
    EXPECT_EQ(system.setSpeakerMode(mode), sound::kResultOk);
    EXPECT_EQ(system.setOutput(static_cast<sound::OutputType>(7)), sound::kResultBadParameter);
    // The refused type 7 must not have replaced the setting, which still reads as automatic.
    sound::OutputType output = sound::kOutputNoSound;
    ASSERT_EQ(system.getOutput(&output), sound::kResultOk);
    EXPECT_EQ(output, sound::kOutputAutoDetect);

    ASSERT_EQ(system.init(32, sound::kInitStreamFromUpdate), sound::kResultOk);
    EXPECT_STREQ(system.outputError(), "");
    EXPECT_EQ(system.init(32, sound::kInitStreamFromUpdate), sound::kResultInitialized);
    // Speaker mode and output are fixed once the system runs; both have to be chosen before
    // init().
    EXPECT_EQ(system.setSpeakerMode(sound::kSpeakerMode5Point1), sound::kResultInitialized);
    EXPECT_EQ(system.setOutput(sound::kOutputNoSound), sound::kResultInitialized);

    TempDir dir;
    ASSERT_TRUE(writeOgg(dir.file("a.ogg"), {0.5}));
    ASSERT_EQ(system.createSound(dir.file("a.ogg").c_str(), sound::kModeSample, &sound),
              sound::kResultOk);
    sound::Channel channel;
    EXPECT_EQ(system.playSound(-3, sound, false, &channel), sound::kResultBadParameter);
    // The count the fixture hands to init() is no valid index in this system of 32 channels.
    EXPECT_EQ(system.playSound(sound::kDefaultChannels, sound, false, &channel),
              sound::kResultBadParameter);
    EXPECT_EQ(system.playSound(sound::kChannelFree, nullptr, false, &channel),
              sound::kResultBadParameter);
    EXPECT_TRUE(channel.isNull());
    unsigned position = 0;
    EXPECT_EQ(channel.getPosition(&position, sound::kTimeUnitMs), sound::kResultInvalidHandle);
    // A play on a channel chosen by index. It makes the handle valid, so the two refusals below
    // come from the unit and the null pointer and not from the handle.
    ASSERT_EQ(system.playSound(3, sound, false, &channel), sound::kResultOk);
    EXPECT_EQ(channel.getPosition(&position, static_cast<sound::TimeUnit>(8)),
              sound::kResultBadParameter);
    EXPECT_EQ(channel.getPosition(nullptr, sound::kTimeUnitMs), sound::kResultBadParameter);
}

TEST(SoundResultText, KnownCodesHaveTheirOwnTextAndUnknownOnesAText)
{
    EXPECT_STREQ(sound::errorString(sound::kResultFileNotFound), "File not found.");
    EXPECT_STREQ(sound::errorString(sound::kResultOk), "No errors.");
    // Two codes for unplayable files must not share a text, or a message could not tell them
    // apart.
    EXPECT_STRNE(sound::errorString(sound::kResultFormat),
                 sound::errorString(sound::kResultFileBad));
    // One code below and one far above the known ones, so a lookup has to check both ends.
    EXPECT_STREQ(sound::errorString(-1), "Unknown error.");
    EXPECT_STREQ(sound::errorString(9999), "Unknown error.");
}

} // namespace
} // namespace fbz::test
