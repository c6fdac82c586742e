// The reference of the start-up bench: an engine window made as the game makes its window
// (OpenGL, the same size, buffers and multisampling), showing one button where the game's
// menu shows its button panel, drawn until the window is closed.
//   fbz_bare_window WIDTH HEIGHT

#include <irrlicht.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    using namespace irr;
    if (argc != 3)
        return 2;
    SIrrlichtCreationParameters parameters;
    parameters.DriverType = video::EDT_OPENGL;
    parameters.WindowSize = core::dimension2d<u32>(static_cast<u32>(std::atoi(argv[1])),
                                                   static_cast<u32>(std::atoi(argv[2])));
    parameters.Bits = 24;
    parameters.ZBufferBits = 16;
    parameters.Stencilbuffer = true;
    parameters.AntiAlias = 2;
    IrrlichtDevice* device = createDeviceEx(parameters);
    if (!device)
        return 1;
    device->setWindowCaption(L"Bare window");
    gui::IGUIEnvironment* gui = device->getGUIEnvironment();
    gui->addButton(core::rect<s32>(5, 5, 145, 65), nullptr, -1, L"Button");
    video::IVideoDriver* driver = device->getVideoDriver();
    while (device->run()) {
        driver->beginScene(true, true, video::SColor(255, 0, 0, 0));
        gui->drawAll();
        driver->endScene();
    }
    device->drop();
    return 0;
}
