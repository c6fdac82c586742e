#pragma once
// The pace of the menu's frames: at most a cap a second whether the window has the focus or
// not, so a click shows within a frame, and drawn only while something may change on the
// screen, since drawing the menu is the dear part of a frame (a software renderer spends tens
// of milliseconds of processor time on each).

#include <chrono>

namespace fbz
{

// Menu frames a second: the display's rate of most screens (the vsync setting, where the
// driver honours it, holds each drawn frame to the display's own rate as well).
constexpr int kMenuFramesPerSecond = 60;
// After the player's last input, or the network's last news, every frame is drawn for this
// long, so that the menu's answers and animations run at the cap.
constexpr std::chrono::milliseconds kMenuLivelyTime{500};
// Otherwise a frame is drawn this often: a caret keeps blinking, a tooltip appears, a server
// list that arrived shows.
constexpr std::chrono::milliseconds kMenuIdleRedraw{200};

// While the calibration times strums, input is read this often and the screen drawn this many
// times a second: a key that comes while a frame is drawn waits for the drawing, and drawing
// is what takes a frame's time.
constexpr std::chrono::milliseconds kTimingInputPoll{1};
constexpr int kTimingDrawsPerSecond = 10;

using PaceClock = std::chrono::steady_clock;

// When each frame may begin.
class FramePacer
{
  public:
    explicit FramePacer(int framesPerSecond);
    // When the frame asked for `now` may begin: one period after the previous one began, or
    // at once when that time has passed. A frame that ran long does not make the next ones
    // come quicker to make up for it.
    PaceClock::time_point nextFrame(PaceClock::time_point now);

  private:
    PaceClock::duration period_;
    PaceClock::time_point next_{};
};

// Which frames are drawn.
class MenuDrawing
{
  public:
    // The player did something, or news came that the screen shows.
    void noteChange(PaceClock::time_point now);
    // Whether the frame beginning `now` is drawn; a drawn frame counts from then on.
    bool due(PaceClock::time_point now);

  private:
    PaceClock::time_point lastChange_{};
    PaceClock::time_point lastDrawn_{};
    bool changed_ = true; // the first frame is drawn
};

} // namespace fbz
