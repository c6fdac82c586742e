/*
 * Creates and closes the Irrlicht devices of start-up and draws a first frame. A caller can open a
 * null-driver probe, close it, fill creation parameters from the chosen mode and hand them to
 * createWindowDevice. That result may be null and must be checked before showLoadingNotice, which
 * dereferences it at once. No state is kept between the calls.
 */
#include "shell/window_device.h"

namespace fbz
{
namespace
{

const irr::video::SColor kOpaqueBlack(255, 0, 0, 0);
constexpr irr::u8 kAntiAliasFactor = 2; // the smallest real multisampling; lowered when refused

} // namespace

irr::IrrlichtDevice* createProbeDevice()
{
    return irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2d<irr::u32>(640, 480), 16,
                             false, false, false, nullptr);
}

void closeProbeDevice(irr::IrrlichtDevice* probe)
{
    if (probe == nullptr)
        return;
    probe->closeDevice();
    // closeDevice only asks for the close; on Windows it posts a quit message, and this run takes
    // it off the queue before a later window's loop could meet it.
    probe->run();
    probe->drop();
}

irr::SIrrlichtCreationParameters windowParameters(const WindowMode& mode, bool fullscreen,
                                                  bool vsync)
{
    irr::SIrrlichtCreationParameters parameters;
    parameters.DriverType = irr::video::EDT_OPENGL;
    parameters.WindowSize = irr::core::dimension2d<irr::u32>(
        static_cast<irr::u32>(mode.mode.width), static_cast<irr::u32>(mode.mode.height));
    parameters.Bits = static_cast<irr::u8>(mode.mode.depth);
    parameters.ZBufferBits = 16;
    parameters.Fullscreen = fullscreen;
    parameters.Stencilbuffer = true;
    parameters.Vsync = vsync;
    parameters.AntiAlias = kAntiAliasFactor;
    parameters.WithAlphaChannel = false;
    parameters.IgnoreInput = false;
    parameters.HighPrecisionFPU = false;
    parameters.EventReceiver = nullptr;
    parameters.WindowId = nullptr;
    return parameters;
}

// The parameters come by value, so the second try can change the driver and keep the other
// settings without touching the caller's copy.
irr::IrrlichtDevice* createWindowDevice(irr::SIrrlichtCreationParameters parameters)
{
    if (irr::IrrlichtDevice* device = irr::createDeviceEx(parameters))
        return device;
    parameters.DriverType = irr::video::EDT_BURNINGSVIDEO;
    return irr::createDeviceEx(parameters);
}

void showLoadingNotice(irr::IrrlichtDevice* device)
{
    irr::video::IVideoDriver* driver = device->getVideoDriver();
    irr::gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    const irr::s32 w = static_cast<irr::s32>(driver->getScreenSize().Width);
    const irr::s32 h = static_cast<irr::s32>(driver->getScreenSize().Height);
    // A 40 by 20 box around the centre: 300,230 to 340,250 on a 640x480 screen.
    irr::gui::IGUIStaticText* notice = gui->addStaticText(
        L"Loading...", irr::core::rect<irr::s32>(w / 2 - 20, h / 2 - 10, w / 2 + 20, h / 2 + 10),
        false, true, nullptr, -1, false);
    driver->beginScene(true, true, kOpaqueBlack);
    device->getSceneManager()->drawAll();
    gui->drawAll();
    driver->endScene();
    // Without the removal the text would stay in the GUI and be drawn again by later frames.
    notice->remove();
}

} // namespace fbz
