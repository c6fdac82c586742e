/*
 * Drives one window of an X display: it sends mouse and key events through XTEST and reads the
 * window's pixels back. The constructor opens the connection, and attach() must succeed before the
 * other calls, since it sets the window, its size and its origin on the screen. Pointer events add
 * that origin to the caller's position, while pixel reads use the position inside the window as it
 * is. Gestures are built from press(), release() and key() with pauses between them.
 */
#include "tools/xdriver/x_input.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <irrlicht.h>

#include <chrono>
#include <thread>
#include <vector>

namespace fbz::xdriver
{
namespace
{

constexpr auto kPoll = std::chrono::milliseconds(50);
// Between the events of one gesture, so the game's frame loop sees each of them.
constexpr auto kGesturePause = std::chrono::milliseconds(60);
constexpr unsigned kLeftButton = 1;
constexpr unsigned long kBlack = 0;
constexpr unsigned long kRgbMask = 0xFFFFFF;

bool titleIs(Display* display, Window window, const std::string& title)
{
    XTextProperty name;
    if (!XGetWMName(display, window, &name) || name.value == nullptr)
        return false;
    const bool same = title == reinterpret_cast<const char*>(name.value);
    XFree(name.value);
    return same;
}

} // namespace

XInput::XInput(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}

XInput::~XInput()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

bool XInput::attach(const std::string& title, int timeoutSeconds)
{
    if (display_ == nullptr)
        return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        Window root = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) {
            // Stops at the first match. Only viewable windows count, because XGetImage fails on a
            // window that is not on the screen.
            for (unsigned i = 0; i < count && window_ == 0; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display_, children[i], &attributes) &&
                    attributes.map_state == IsViewable && titleIs(display_, children[i], title)) {
                    window_ = children[i];
                    width_ = attributes.width;
                    height_ = attributes.height;
                }
            }
            XFree(children);
        }
        if (window_ != 0) {
            Window child = 0;
            // Turns the window's own corner (0, 0) into screen coordinates. This is done once
            // here, so a window that moves later needs a new origin.
            XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), 0, 0, &originX_,
                                  &originY_, &child);
            return true;
        }
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

void XInput::flush()
{
    XFlush(display_);
    // Returns only when the server has handled the requests sent so far, so a pause that follows
    // is not used up by events still waiting in the queue.
    XSync(display_, False);
}

void XInput::moveTo(int x, int y)
{
    // XTEST takes screen positions: with the window's origin at (100, 50), the place (80, 20)
    // becomes (180, 70).
    XTestFakeMotionEvent(display_, DefaultScreen(display_), originX_ + x, originY_ + y,
                         CurrentTime);
    flush();
    std::this_thread::sleep_for(kGesturePause);
}

void XInput::click(int x, int y)
{
    press(x, y);
    std::this_thread::sleep_for(kGesturePause);
    release();
    std::this_thread::sleep_for(kGesturePause);
}

void XInput::press(int x, int y)
{
    // moveTo() ends with a pause, which lets the game see the pointer in its new place before the
    // button goes down.
    moveTo(x, y);
    XTestFakeButtonEvent(display_, kLeftButton, True, CurrentTime);
    flush();
}

void XInput::release()
{
    XTestFakeButtonEvent(display_, kLeftButton, False, CurrentTime);
    flush();
}

void XInput::focusWindow(bool focused)
{
    XSetInputFocus(display_, focused ? window_ : None, RevertToNone, CurrentTime);
    flush();
}

void XInput::doubleClick(int x, int y)
{
    // The two presses are at least 180 ms apart: the pause before the release, the one after it,
    // and the one in the second moveTo().
    click(x, y);
    click(x, y);
}

void XInput::key(const char* keyName, bool down)
{
    // XTEST sends key codes, so the keysym name, such as "Return", is looked up in the display's
    // current key map.
    const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(keyName));
    XTestFakeKeyEvent(display_, code, down ? True : False, CurrentTime);
    flush();
}

void XInput::tap(const char* keyName)
{
    key(keyName, true);
    std::this_thread::sleep_for(kGesturePause);
    key(keyName, false);
    std::this_thread::sleep_for(kGesturePause);
}

void XInput::type(const std::string& text)
{
    // tap() wants keysym names: a letter or digit is its own name, while "." is called "period"
    // and a blank "space".
    for (const char c : text) {
        const std::string name(1, c);
        if (c == '.')
            tap("period");
        else if (c == ':')
            tap("colon");
        else if (c == ' ')
            tap("space");
        else
            tap(name.c_str());
    }
}

// A pixel that cannot be read counts as black, so waitForDrawn() takes it as not drawn yet and
// keeps trying.
unsigned long XInput::pixel(int x, int y)
{
    XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr)
        return kBlack;
    const unsigned long value = XGetPixel(image, 0, 0) & kRgbMask;
    XDestroyImage(image);
    return value;
}

std::vector<unsigned long> XInput::region(int x, int y, int width, int height)
{
    XImage* image = XGetImage(display_, window_, x, y, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return {};
    std::vector<unsigned long> pixels;
    pixels.reserve(static_cast<std::size_t>(width) * height);
    // Row by row from the top left: the colour at (column, row) ends up at index row * width +
    // column.
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column)
            pixels.push_back(XGetPixel(image, column, row) & kRgbMask);
    XDestroyImage(image);
    return pixels;
}

bool XInput::waitForDrawn(int x, int y, int timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    // The clock is checked first, so a timeout of 0 gives false without reading the pixel.
    while (std::chrono::steady_clock::now() < deadline) {
        if (pixel(x, y) != kBlack)
            return true;
        std::this_thread::sleep_for(kPoll);
    }
    return false;
}

bool XInput::picture(const std::string& path)
{
    XImage* image = XGetImage(display_, window_, 0, 0, static_cast<unsigned>(width_),
                              static_cast<unsigned>(height_), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    // The alpha byte is set to opaque, because the mask leaves it 0: 0xAF501A is stored as
    // 0xFFAF501A.
    std::vector<irr::u32> pixels(static_cast<std::size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            pixels[static_cast<std::size_t>(y) * width_ + x] =
                0xFF000000u | static_cast<irr::u32>(XGetPixel(image, x, y) & kRgbMask);
    XDestroyImage(image);
    // Irrlicht serves only as the image writer here. The null driver opens no window, and the
    // silent log level keeps its start-up messages out of the output.
    irr::SIrrlichtCreationParameters quiet;
    quiet.DriverType = irr::video::EDT_NULL;
    quiet.LoggingLevel = irr::ELL_NONE;
    irr::IrrlichtDevice* device = irr::createDeviceEx(quiet);
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    // The first false makes Irrlicht copy the pixels, so the vector keeps its own memory and frees
    // it as usual.
    irr::video::IImage* written = driver->createImageFromData(
        irr::video::ECF_A8R8G8B8,
        irr::core::dimension2du(static_cast<irr::u32>(width_), static_cast<irr::u32>(height_)),
        pixels.data(), false, false);
    const bool ok = driver->writeImageToFile(written, path.c_str());
    // Objects from Irrlicht's create functions must be dropped by the caller. The driver came from
    // a getter and belongs to the device, so it is not dropped here.
    written->drop();
    device->drop();
    return ok;
}

} // namespace fbz::xdriver
