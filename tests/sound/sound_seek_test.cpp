// Moving a channel within its sound: the position reads from the new place at once and the
// sound ends when what is left of it has played, whether it was playing, paused or played
// but not started yet; a place beyond the end is refused and changes nothing.

#include "tests/sound/sound_fixture.h"

#include <vector>

namespace fbz::test
{
namespace
{

using Clock = std::chrono::steady_clock;

constexpr double kToneSeconds = 3.0;
constexpr unsigned kMoveToMs = 2000;

// When the move happens in the channel's life.
enum class When { BeforeTheFirstUpdate, WhilePlaying, WhilePaused };

struct MoveCase {
    const char* name;
    bool asStream;
    When when;
    sound::OutputType output;
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

class MovesItsChannel : public SoundSystemTest, public testing::WithParamInterface<MoveCase>
{
  protected:
    MovesItsChannel() { output = GetParam().output; }
};

unsigned positionOf(const sound::Channel& channel)
{
    unsigned position = 0;
    EXPECT_EQ(channel.getPosition(&position, sound::kTimeUnitMs), sound::kResultOk);
    return position;
}

TEST_P(MovesItsChannel, PlaysOnFromTheNewPlaceAndEndsWhenTheRestHasPlayed)
{
    const MoveCase move = GetParam();
    sound::Sound* tone = load(ogg("tone.ogg", {kToneSeconds, 2, 44100}), move.asStream);
    ASSERT_NE(tone, nullptr);
    sound::Channel channel;
    const bool paused = move.when == When::WhilePaused;
    ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, paused, &channel), sound::kResultOk);
    if (move.when == When::WhilePlaying) {
        // Played a little first: the move goes forward from a place that is not the start.
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(200);
        while (Clock::now() < until) {
            system.update();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        system.update(); // a paused channel stays where it is
    }
    if (move.when == When::BeforeTheFirstUpdate) {
        // Played again since the last update: not started yet when it moves.
        ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
    }

    ASSERT_EQ(channel.setPosition(kMoveToMs, sound::kTimeUnitMs), sound::kResultOk);
    const Clock::time_point moved = Clock::now();
    EXPECT_GE(positionOf(channel), kMoveToMs);
    EXPECT_LT(positionOf(channel), kMoveToMs + 150);
    if (paused) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        system.update();
        EXPECT_EQ(positionOf(channel), kMoveToMs) << "a paused channel holds at its new place";
        ASSERT_EQ(channel.setPaused(false), sound::kResultOk);
    }

    ASSERT_TRUE(playToEnd(channel, 5));
    const double restMs = kToneSeconds * 1000 - kMoveToMs;
    const double playedMs = elapsedMs(moved) - (paused ? 100 : 0);
    EXPECT_GT(playedMs, restMs - 150);
    EXPECT_LT(playedMs, restMs + 1000) << "the sound played on from where it was, not from 2 s";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovesItsChannel,
    testing::Values(
        MoveCase{"StreamBeforeTheFirstUpdate", true, When::BeforeTheFirstUpdate,
                 sound::kOutputAutoDetect},
        MoveCase{"StreamWhilePlaying", true, When::WhilePlaying, sound::kOutputAutoDetect},
        MoveCase{"StreamWhilePaused", true, When::WhilePaused, sound::kOutputAutoDetect},
        MoveCase{"SampleBeforeTheFirstUpdate", false, When::BeforeTheFirstUpdate,
                 sound::kOutputAutoDetect},
        MoveCase{"SampleWhilePlaying", false, When::WhilePlaying, sound::kOutputAutoDetect},
        MoveCase{"SilentStreamWhilePlaying", true, When::WhilePlaying, sound::kOutputNoSound},
        MoveCase{"SilentStreamBeforeTheFirstUpdate", true, When::BeforeTheFirstUpdate,
                 sound::kOutputNoSound}),
    [](const testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// Stems played one after the other and moved before the update start together at the new
// place, as a song's preview does.
TEST_P(OnEachOutput, StemsMovedBeforeTheyStartStayTogether)
{
    std::vector<sound::Channel> channels;
    for (const char* name : {"song.ogg", "guitar.ogg", "drums.ogg"}) {
        sound::Sound* stem = load(ogg(name, {kToneSeconds, 2, 44100}), true);
        ASSERT_NE(stem, nullptr);
        sound::Channel channel;
        ASSERT_EQ(system.playSound(sound::kChannelReuse, stem, false, &channel), sound::kResultOk);
        channels.push_back(channel);
    }
    for (sound::Channel& channel : channels)
        ASSERT_EQ(channel.setPosition(kMoveToMs, sound::kTimeUnitMs), sound::kResultOk);
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(300);
    while (Clock::now() < until) {
        system.update();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::vector<unsigned> positions;
    for (const sound::Channel& channel : channels)
        positions.push_back(positionOf(channel));
    for (unsigned position : positions) {
        EXPECT_GE(position, kMoveToMs + 100);
        EXPECT_NEAR(position, positions[0], 5);
    }
}

// A stretched piece (a practice loop's) moves as a stream does.
TEST_P(OnEachOutput, AStretchedStreamPlaysOnFromTheNewPlace)
{
    const std::string path = ogg("song.ogg", {kToneSeconds, 2, 44100});
    sound::Sound* piece = nullptr;
    ASSERT_EQ(system.createStretchedStream(path.c_str(), 0.0, kToneSeconds, 1.0, &piece),
              sound::kResultOk);
    sound::Channel channel;
    ASSERT_EQ(system.playSound(sound::kChannelFree, piece, false, &channel), sound::kResultOk);
    system.update();
    ASSERT_EQ(channel.setPosition(kMoveToMs, sound::kTimeUnitMs), sound::kResultOk);
    const Clock::time_point moved = Clock::now();
    EXPECT_GE(positionOf(channel), kMoveToMs);
    ASSERT_TRUE(playToEnd(channel, 5));
    const double restMs = kToneSeconds * 1000 - kMoveToMs;
    EXPECT_GT(elapsedMs(moved), restMs - 150);
    EXPECT_LT(elapsedMs(moved), restMs + 1000);
    EXPECT_EQ(piece->release(), sound::kResultOk);
}

// Both kinds of sound, on a device and on the silent output.
TEST_P(OnEachOutput, APlaceBeyondTheEndIsRefusedAndTheChannelPlaysOn)
{
    for (const bool asStream : {true, false}) {
        SCOPED_TRACE(asStream ? "stream" : "sample");
        sound::Sound* tone = load(ogg(asStream ? "a.ogg" : "b.ogg", {1.0, 1, 22050}), asStream);
        ASSERT_NE(tone, nullptr);
        sound::Channel channel;
        ASSERT_EQ(system.playSound(sound::kChannelReuse, tone, false, &channel), sound::kResultOk);
        system.update();
        EXPECT_EQ(channel.setPosition(1500, sound::kTimeUnitMs), sound::kResultBadParameter);
        EXPECT_EQ(channel.setPosition(1, static_cast<sound::TimeUnit>(7)),
                  sound::kResultBadParameter);
        EXPECT_LT(positionOf(channel), 200u);
        bool playing = false;
        ASSERT_EQ(channel.isPlaying(&playing), sound::kResultOk);
        EXPECT_TRUE(playing);
        ASSERT_EQ(channel.stop(), sound::kResultOk);
        EXPECT_EQ(channel.setPosition(0, sound::kTimeUnitMs), sound::kResultInvalidHandle);
        tone->release();
    }
}

} // namespace
} // namespace fbz::test
