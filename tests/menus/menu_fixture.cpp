/*
 * Builds a real menu on Irrlicht's null driver and drives it with synthetic input, so that tests
 * act as a player would. Input is posted to the device, travels through the GUI elements, and the
 * menu commands that result reach CommandRecorder, which keeps them in order. SetUp must run
 * before build, since it prepares the settings and the working directory the menu uses. The search
 * helpers walk the element tree, and TearDown releases what build created and restores the
 * directory.
 */
#include "menu_fixture.h"

#include <cstring>
#include <unistd.h>

namespace fbz::test
{

bool CommandRecorder::OnEvent(const irr::SEvent& event)
{
    MenuCommand command;
    // False lets the event travel on. The device offers raw mouse and key input to this receiver
    // first, so swallowing it would keep it from the menu.
    if (!readMenuCommand(event, command))
        return false;
    commands.push_back(command);
    return true;
}

void EngineInput::mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y)
{
    irr::SEvent event;
    // SEvent holds a union that starts uninitialised. Zeroing it keeps stray Shift, Control or
    // wheel values out of the event.
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput.Event = kind;
    event.MouseInput.X = x;
    event.MouseInput.Y = y;
    event.MouseInput.ButtonStates = kind == irr::EMIE_LMOUSE_PRESSED_DOWN ? irr::EMBSM_LEFT : 0;
    device_->postEventFromUser(event);
}

void EngineInput::pressAndRelease(int x, int y)
{
    // A button acts on a release that follows a press on it, so the order of these events matters.
    mouse(irr::EMIE_MOUSE_MOVED, x, y);
    mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, x, y);
    mouse(irr::EMIE_LMOUSE_LEFT_UP, x, y);
}

void EngineInput::click(irr::gui::IGUIElement* element)
{
    // A fatal assertion in a helper leaves only the helper: after a null element the calling test
    // carries on without the click.
    ASSERT_NE(element, nullptr);
    // The position is in root coordinates. The element must be visible and uncovered at its
    // centre, or something else takes the click.
    const irr::core::position2di centre = element->getAbsolutePosition().getCenter();
    pressAndRelease(centre.X, centre.Y);
}

bool EngineInput::key(irr::EKEY_CODE key, bool pressedDown)
{
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = key;
    event.KeyInput.PressedDown = pressedDown;
    return device_->postEventFromUser(event);
}

void EngineInput::keyStroke(irr::EKEY_CODE key)
{
    this->key(key, true);
    this->key(key, false);
}

void EngineInput::type(const std::wstring& text)
{
    for (const wchar_t c : text) {
        for (const bool down : {true, false}) {
            irr::SEvent event;
            std::memset(&event, 0, sizeof(event));
            event.EventType = irr::EET_KEY_INPUT_EVENT;
            event.KeyInput.Key = irr::KEY_KEY_CODES_COUNT; // no special key: the character counts
            event.KeyInput.Char = c;
            event.KeyInput.PressedDown = down;
            device_->postEventFromUser(event);
        }
    }
}

void EngineInput::retype(irr::gui::IGUIElement* edit, const std::wstring& text)
{
    click(edit);
    // Select everything, then the typed text replaces it.
    irr::SEvent event;
    std::memset(&event, 0, sizeof(event));
    event.EventType = irr::EET_KEY_INPUT_EVENT;
    event.KeyInput.Key = irr::KEY_KEY_A;
    event.KeyInput.Char = L'a';
    event.KeyInput.Control = true;
    event.KeyInput.PressedDown = true;
    device_->postEventFromUser(event);
    // Delete empties the field even when the new text is empty, in which case type sends nothing
    // that could replace the selection.
    this->key(irr::KEY_DELETE, true);
    this->key(irr::KEY_DELETE, false);
    type(text);
}

namespace
{

void collectMessageBoxes(irr::gui::IGUIElement* element, std::vector<irr::gui::IGUIElement*>& boxes)
{
    if (element->getType() == irr::gui::EGUIET_MESSAGE_BOX)
        boxes.push_back(element);
    for (irr::gui::IGUIElement* child : element->getChildren())
        collectMessageBoxes(child, boxes);
}

std::vector<irr::gui::IGUIElement*> messageBoxes(irr::gui::IGUIEnvironment* environment)
{
    // The boxes are gathered before anyone acts on them, because closing one changes the tree
    // being walked. The pointers hold no reference.
    std::vector<irr::gui::IGUIElement*> boxes;
    collectMessageBoxes(environment->getRootGUIElement(), boxes);
    return boxes;
}

} // namespace

std::vector<ShownMessage> shownMessages(irr::gui::IGUIEnvironment* environment)
{
    std::vector<ShownMessage> shown;
    for (irr::gui::IGUIElement* box : messageBoxes(environment)) {
        ShownMessage message{box->getText(), L""};
        for (irr::gui::IGUIElement* child : box->getChildren()) {
            // Buttons are children too, so only static texts count. Several of them would be
            // joined without a separator.
            if (child->getType() == irr::gui::EGUIET_STATIC_TEXT)
                message.text += child->getText();
        }
        shown.push_back(message);
    }
    return shown;
}

void closeMessages(irr::gui::IGUIEnvironment* environment, EngineInput& input)
{
    for (irr::gui::IGUIElement* box : messageBoxes(environment)) {
        for (irr::gui::IGUIElement* child : box->getChildren()) {
            if (child->getType() == irr::gui::EGUIET_BUTTON && child->isVisible() &&
                std::wstring(child->getText()) == L"OK") {
                input.click(child);
                // The click removes the box together with the child list being iterated, so the
                // loop must not take another step.
                break;
            }
        }
    }
}

irr::gui::IGUIElement* findByText(irr::gui::IGUIElement* root, const wchar_t* text)
{
    // An element may have a null text, which wcscmp must not receive.
    if (root->getText() != nullptr && std::wcscmp(root->getText(), text) == 0)
        return root;
    for (irr::gui::IGUIElement* child : root->getChildren()) {
        if (irr::gui::IGUIElement* found = findByText(child, text))
            return found;
    }
    return nullptr;
}

irr::gui::IGUIElement* findById(irr::gui::IGUIElement* root, irr::s32 id)
{
    // getElementFromId looks only below the element it is called on, so the root is tested
    // separately. True makes it search deeper than the direct children.
    return root->getID() == id ? root : root->getElementFromId(id, true);
}

void MainMenuTest::SetUp()
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof(here)), nullptr);
    previousDirectory = here;
    // The working directory belongs to the whole process, so tests using this fixture cannot run
    // in parallel threads.
    ASSERT_EQ(chdir(workingDirectory.path().c_str()), 0);
    std::memset(&settings, 0, sizeof(settings));
    setDefaults(settings);
    // No master server answers here unless a test starts the fake one.
    std::strcpy(settings.masterServer, "127.0.0.1");
}

void MainMenuTest::build(irr::u32 width, irr::u32 height, const std::vector<DisplayMode>& modes)
{
    device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(width, height));
    ASSERT_NE(device, nullptr);
    // Set before the menu exists, so that no command it posts is missed.
    device->setEventReceiver(&recorder);
    environment = device->getGUIEnvironment();
    menu = new GUIMainMenu(soundSystem, modes, environment, environment->getRootGUIElement(),
                           &settings, theme, nullptr);
    input = new EngineInput(device);
}

void MainMenuTest::TearDown()
{
    // Deleting null does nothing, which covers a test that never called build.
    delete input;
    if (menu != nullptr) {
        // remove gives up the parent's reference and drop the one from new. A test that destroys
        // the menu itself sets the pointer to null to skip this.
        menu->remove();
        menu->drop();
    }
    // The device goes after the menu, which uses its GUI environment.
    if (device != nullptr)
        device->drop();
    EXPECT_EQ(chdir(previousDirectory.c_str()), 0);
}

void MainMenuTest::frame()
{
    device->run();
    device->getVideoDriver()->beginScene(true, true, irr::video::SColor(255, 0, 0, 0));
    environment->drawAll();
    device->getVideoDriver()->endScene();
}

} // namespace fbz::test
