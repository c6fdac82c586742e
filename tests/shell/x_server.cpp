/*
 * Runs an Xvfb server for one test and acts on its windows from outside, as a window manager
 * would. The constructor starts the server and learns its display number through a pipe; the
 * destructor ends it. The free functions take that display name and each open and close a
 * connection of their own, so they share no state. waitForWindow comes first, as it delivers the
 * window id that captureWindow and requestClose need.
 */
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

namespace fbz::test
{
namespace
{

bool titleIs(Display* display, Window window, const std::string& title)
{
    XTextProperty name{};
    if (!XGetWMName(display, window, &name) || name.value == nullptr)
        return false;
    // Built from the item count, so the comparison does not depend on a terminating zero.
    const bool same = std::string(reinterpret_cast<const char*>(name.value), name.nitems) == title;
    XFree(name.value);
    return same;
}

// Looks only at direct children of the root window. That is enough on a server without a window
// manager, where nothing puts a frame window around the game's.
bool findWindow(Display* display, const std::string& title, WindowInfo& found)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    bool seen = false;
    for (unsigned i = 0; i < count && !seen; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable || !titleIs(display, children[i], title))
            continue;
        found = {children[i], attributes.width, attributes.height};
        seen = true;
    }
    if (children != nullptr)
        XFree(children);
    return seen;
}

} // namespace

PrivateXServer::PrivateXServer(int width, int height, const std::string& extraArguments)
{
    // With -displayfd the server picks a free display number and writes it with a newline once it
    // accepts connections, so the pipe delivers both the name and the readiness.
    int ready[2];
    if (pipe(ready) != 0)
        return;
    std::ostringstream screen;
    screen << width << "x" << height << "x24";
    std::vector<std::string> arguments = {"Xvfb",      "-displayfd", std::to_string(ready[1]),
                                          "-screen",   "0",          screen.str(),
                                          "-nolisten", "tcp"};
    std::istringstream extra(extraArguments);
    for (std::string word; extra >> word;)
        arguments.push_back(word);
    pid_ = fork();
    if (pid_ == 0) {
        close(ready[0]);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        // _exit skips the parent's exit handlers and buffered output, which the forked child has
        // copies of.
        _exit(127);
    }
    // The parent's write end must be closed, or a server that dies early would never show as end
    // of file and the loop below would wait out its 60 seconds.
    close(ready[1]);
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char ch = 0;
    while (poll(&wait, 1, 60000) > 0 && read(ready[0], &ch, 1) == 1 && ch != '\n')
        number.push_back(ch);
    close(ready[0]);
    // "99" and a newline become ":99". With no number the name stays empty, which is how running()
    // reports a failed start.
    if (!number.empty())
        display_ = ":" + number;
}

PrivateXServer::~PrivateXServer()
{
    // The check matters: kill with -1, the value after a failed fork, would signal every process
    // the user may signal. Waiting afterwards leaves no zombie.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

bool waitForWindow(const std::string& display, const std::string& title, int timeoutSeconds,
                   WindowInfo& window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    bool found = false;
    while (!found && std::chrono::steady_clock::now() < deadline) {
        found = findWindow(connection, title, window);
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    XCloseDisplay(connection);
    return found;
}

WindowPicture captureWindow(const std::string& display, unsigned long window)
{
    WindowPicture picture;
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return picture;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(connection, window, &attributes)) {
        XImage* image = XGetImage(connection, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        if (image != nullptr) {
            picture.width = attributes.width;
            picture.height = attributes.height;
            for (int y = 0; y < picture.height; ++y) {
                for (int x = 0; x < picture.width; ++x)
                    picture.pixels.push_back(static_cast<unsigned>(XGetPixel(image, x, y)) &
                                             0xffffffu);
            }
            XDestroyImage(image);
        }
    }
    XCloseDisplay(connection);
    return picture;
}

void requestClose(const std::string& display, unsigned long window)
{
    Display* connection = XOpenDisplay(display.c_str());
    if (connection == nullptr)
        return;
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window;
    close.xclient.message_type = XInternAtom(connection, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(connection, "WM_DELETE_WINDOW", False));
    close.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. It is a request:
    // the game closes itself and can still save.
    XSendEvent(connection, window, False, NoEventMask, &close);
    XFlush(connection);
    XCloseDisplay(connection);
}

} // namespace fbz::test
