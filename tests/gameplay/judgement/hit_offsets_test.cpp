// The judgement keeps, for each hit, how far off its note the strum came.
#include "gameplay/highway_geometry.h"
#include "judgement_fixture.h"

namespace fbz
{
namespace
{

// Speed of a highway at 1000 ticks per second and speed 1: 300 units in 3.5 s.
constexpr double kUnitsPerSecond = 300.0 / 3.5;

class HitOffsets : public JudgementTest
{
  protected:
    void SetUp() override { highway.unitsPerSecond = kUnitsPerSecond; }
    // Depth of a note that is `ms` away from the line: positive ms have passed it.
    static double depthAt(double ms) { return kStrikeDepth - ms / 1000.0 * kUnitsPerSecond; }
};

TEST_F(HitOffsets, EachStrummedChordKeepsOneOffsetLatePositive)
{
    place(0, depthAt(-100.0), 0);
    place(1, depthAt(-100.0), 0);
    hold({0, 1});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    fresh();
    highway.unitsPerSecond = kUnitsPerSecond;
    highway.hitOffsetsMs = {-100.0f};
    place(2, depthAt(60.0), 1);
    hold({2});
    highway.nextChord = 1;
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    ASSERT_EQ(highway.hitOffsetsMs.size(), 2u) << "a chord of two is one hit";
    EXPECT_NEAR(highway.hitOffsetsMs[0], -100.0f, 0.01f);
    EXPECT_NEAR(highway.hitOffsetsMs[1], 60.0f, 0.01f);
}

TEST_F(HitOffsets, MissesAndStrumsWithoutEffectKeepNone)
{
    place(0, depthAt(0.0), 0, true);
    hold({1});
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::Miss) << "the wrong fret";
    EXPECT_TRUE(highway.hitOffsetsMs.empty());

    // A hammer-on hit by its fret keeps its offset; strumming it afterwards has no effect.
    onStreak(1);
    input = ActionInput();
    input.held[0] = 1;
    input.pressed[0] = 1;
    ASSERT_EQ(judgeFretChange(highway, input, outcomes), Judgement::Hit);
    ASSERT_EQ(highway.hitOffsetsMs.size(), 1u);
    EXPECT_NEAR(highway.hitOffsetsMs[0], 0.0f, 0.01f);
    EXPECT_EQ(judgeStrum(highway, input, outcomes), Judgement::NoEffect);
    EXPECT_EQ(highway.hitOffsetsMs.size(), 1u);
}

TEST_F(HitOffsets, WithoutASpeedNothingIsKept)
{
    highway.unitsPerSecond = 0.0;
    place(0, depthAt(0.0), 0);
    hold({0});
    ASSERT_EQ(judgeStrum(highway, input, outcomes), Judgement::Hit);
    EXPECT_TRUE(highway.hitOffsetsMs.empty());
}

} // namespace
} // namespace fbz
