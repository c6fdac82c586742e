#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace fbz::test
{

// A virtual X server of our own for one test, so the windows it sees are the game's alone
// and the screen size is known.
class PrivateXServer
{
  public:
    // extraArguments are added to the server's command line (e.g. "-extension GLX").
    PrivateXServer(int width, int height, const std::string& extraArguments = "");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A top-level window as the X server reports it.
struct WindowInfo {
    unsigned long id = 0;
    int width = 0;
    int height = 0;
};

// Waits up to timeoutSeconds for a mapped top-level window with that title.
bool waitForWindow(const std::string& display, const std::string& title, int timeoutSeconds,
                   WindowInfo& window);

// What a window shows: 0xRRGGBB per pixel, rows from the top; empty when it cannot be read.
struct WindowPicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned> pixels;
    unsigned at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
WindowPicture captureWindow(const std::string& display, unsigned long window);

// Asks the window to close the way a window manager does (WM_DELETE_WINDOW).
void requestClose(const std::string& display, unsigned long window);

} // namespace fbz::test
