#pragma once
// A main menu on the null driver, driven by the engine's own input events, with a receiver
// that records the commands reaching the top of the element tree.
#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"
#include "persistence/game_settings.h"
#include "persistence/theme.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <string>
#include <vector>

namespace fbz::test
{

// The device's receiver in the game: every command a menu posts ends here.
class CommandRecorder : public irr::IEventReceiver
{
  public:
    bool OnEvent(const irr::SEvent& event) override;
    std::vector<MenuCommand> commands;
};

// A message box the environment shows: its caption and its text.
struct ShownMessage {
    std::wstring caption;
    std::wstring text;
};

// Input as the engine delivers it from the window.
class EngineInput
{
  public:
    explicit EngineInput(irr::IrrlichtDevice* device) : device_(device) {}
    void pressAndRelease(int x, int y);
    // A left click at the element's centre.
    void click(irr::gui::IGUIElement* element);
    // True when something took the key.
    bool key(irr::EKEY_CODE key, bool pressedDown);
    void keyStroke(irr::EKEY_CODE key);
    // Each character as a key press and release carrying it.
    void type(const std::wstring& text);
    // Focuses the element with a click and replaces its text by typing.
    void retype(irr::gui::IGUIElement* edit, const std::wstring& text);
    void mouse(irr::EMOUSE_INPUT_EVENT kind, int x, int y);

  private:
    irr::IrrlichtDevice* device_;
};

// The message boxes open now, in creation order.
std::vector<ShownMessage> shownMessages(irr::gui::IGUIEnvironment* environment);
// Closes every open message box with its OK button.
void closeMessages(irr::gui::IGUIEnvironment* environment, EngineInput& input);

// The first element under `root` (itself included) whose text is `text`.
irr::gui::IGUIElement* findByText(irr::gui::IGUIElement* root, const wchar_t* text);
// The first element under `root` with `id` and, when given, of `type`.
irr::gui::IGUIElement* findById(irr::gui::IGUIElement* root, irr::s32 id);

class MainMenuTest : public ::testing::Test
{
  protected:
    // A menu over a root of width x height; modes as the display offers them.
    void build(irr::u32 width, irr::u32 height,
               const std::vector<DisplayMode>& modes = {{640, 480, 24}, {1280, 1024, 24}});
    void SetUp() override;
    void TearDown() override;
    // One frame: the GUI is drawn (which is when the menu takes a finished retrieval).
    void frame();

    // The song chooser reads and writes in the working directory: a fresh one per test.
    TempDir workingDirectory;
    std::string previousDirectory;
    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    CommandRecorder recorder;
    GameSettings settings = {};
    Theme theme;
    GUIMainMenu* menu = nullptr;
    EngineInput* input = nullptr;
    // The menu's sound system, for the tests that play through it; none by default.
    sound::System* soundSystem = nullptr;
};

} // namespace fbz::test
