/*
 * Checks the timing of menu frames, both when a frame may begin and whether it needs drawing. Both
 * tested classes are handed the time by the caller, so the tests feed in made-up moments and never
 * sleep. The steps of a table share one object and build on each other, so their order matters.
 */
#include "shell/frame_pacer.h"

#include <gtest/gtest.h>

namespace fbz
{
namespace
{

using std::chrono::milliseconds;

double msBetween(PaceClock::time_point from, PaceClock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

TEST(FramePacer, FramesComeAtMostSixtyASecondAndALongFrameIsNotMadeUp)
{
    struct Step {
        const char* what;
        int nowMs;         // when the loop asks
        double startsAtMs; // when the frame may begin
    };
    // At 60 frames a second the period is 16.667 ms. The frame asked for at 90 begins there, as
    // its slot at 50 has passed, and the next slots count from it: 106.667, then 123.333. Asking
    // at 110 therefore still waits a whole period after 106.667.
    const Step steps[] = {
        {"the first frame begins at once", 0, 0},
        {"a quick frame waits for its period", 2, 16.667},
        {"and so does the next", 20, 33.333},
        {"a frame asked for late begins at once", 90, 90},
        {"the one after it keeps the period from there", 91, 106.667},
        {"the period is not shortened to make up for the late one", 110, 123.333},
    };
    FramePacer pacer(kMenuFramesPerSecond);
    const PaceClock::time_point zero = PaceClock::now();
    for (const Step& step : steps)
        EXPECT_NEAR(msBetween(zero, pacer.nextFrame(zero + milliseconds(step.nowMs))),
                    step.startsAtMs, 0.01)
            << step.what;
}

TEST(FramePacer, NoFrameRateMeansOneFrameASecond)
{
    FramePacer pacer(0);
    const PaceClock::time_point zero = PaceClock::now();
    // The first frame begins at once and sets the base for the next, which then comes a full
    // second later. A rate of 0 must not end in a division by zero.
    pacer.nextFrame(zero);
    EXPECT_EQ(pacer.nextFrame(zero), zero + std::chrono::seconds(1));
}

TEST(MenuDrawing, DrawsEveryFrameWhileThePlayerActsAndRarelyWhenNothingHappens)
{
    struct Step {
        const char* what;
        int nowMs;
        bool change; // input or news just before this frame
        bool drawn;
    };
    // A change keeps drawing lively for half a second: the click at 810 covers 1300 but not 1400.
    // When idle, the time since the last drawn frame decides: after 600, the frames at 617 and 700
    // are skipped and 800 is drawn.
    const Step steps[] = {
        {"the first frame", 0, false, true},
        {"still lively after the start", 17, false, true},
        {"nothing happened for a while", 600, false, true},
        {"an idle frame soon after a drawn one", 617, false, false},
        {"and the next", 700, false, false},
        {"the idle redraw", 800, false, true},
        {"a click", 810, true, true},
        {"the frames after it", 827, false, true},
        {"until half a second has passed", 1300, false, true},
        {"then idle again", 1400, false, false},
        {"a message from the server", 1417, true, true},
    };
    MenuDrawing drawing;
    const PaceClock::time_point zero = PaceClock::now();
    drawing.noteChange(zero);
    for (const Step& step : steps) {
        const PaceClock::time_point now = zero + milliseconds(step.nowMs);
        // The change has to be noted before due is asked, or the frame that carries the input
        // would still count as idle.
        if (step.change)
            drawing.noteChange(now);
        EXPECT_EQ(drawing.due(now), step.drawn) << step.what;
    }
}

} // namespace
} // namespace fbz
