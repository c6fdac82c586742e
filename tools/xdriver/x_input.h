#pragma once
// A player's hands on a virtual display: mouse clicks and key presses sent through the
// XTEST extension at positions inside the game's window, and pictures of the screen.
#include <string>
#include <vector>

// Xlib's display connection; its header stays out of the callers (its macros clash).
struct _XDisplay;

namespace fbz::xdriver
{

class XInput
{
  public:
    explicit XInput(const std::string& display);
    ~XInput();
    XInput(const XInput&) = delete;
    XInput& operator=(const XInput&) = delete;

    bool open() const { return display_ != nullptr; }
    // Finds the mapped top-level window with this title; positions are then inside it.
    bool attach(const std::string& title, int timeoutSeconds);

    void click(int x, int y);
    // The two halves of a click, for timing what the release does: the pointer moves to the
    // place and the button goes down; the button goes up where the pointer is, at once.
    void press(int x, int y);
    void release();
    // Gives the window the keyboard focus, or takes it away to no window (as a player who
    // clicks another program does); without a window manager nothing else moves it.
    void focusWindow(bool focused);
    void doubleClick(int x, int y);
    void key(const char* keyName, bool down);
    void tap(const char* keyName);
    void type(const std::string& text);

    // The colour (0xRRGGBB) of one pixel of the window.
    unsigned long pixel(int x, int y);
    // The colours (0xRRGGBB) of a rectangle of the window, row by row; empty when it cannot
    // be read.
    std::vector<unsigned long> region(int x, int y, int width, int height);
    // Waits until the pixel shows something other than black.
    bool waitForDrawn(int x, int y, int timeoutSeconds);
    // Writes the window as a PNG file.
    bool picture(const std::string& path);

  private:
    void moveTo(int x, int y);
    void flush();

    _XDisplay* display_ = nullptr;
    unsigned long window_ = 0;
    int originX_ = 0;
    int originY_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace fbz::xdriver
