// The menu answering a player's clicks and keys: the port check of Start, which windows
// open and close together, what rises when focused, the mode box's enabling rule and the
// restart notice.
#include "menu_fixture.h"

#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_server_list.h"
#include "menus/menu_ids.h"

#include <cstring>
#include <ostream>
#include <string>

namespace fbz::test
{
namespace
{

// Compared whole with the message box text, so even the double space in "Make  sure" has to match
// the menu's own string.
const wchar_t* const kHostError =
    L"Please enter a valid port (a number between 1-65535). Make  sure the port you are using "
    L"is not blocked by your firewall or router. Otherwise your server will appear in the "
    L"server list but nobody will be able to connect to it.";
// Differs from the host text in a single word, "noone" for "nobody". That word is how a refused
// port in join mode is told apart from one refused in host mode.
const wchar_t* const kJoinError =
    L"Please enter a valid port (a number between 1-65535). Make  sure the port you are using "
    L"is not blocked by your firewall or router. Otherwise your server will appear in the "
    L"server list but noone will be able to connect to it.";
const wchar_t* const kRestart = L"Program must be restarted for the changes to take effect";

class MenuEvents : public MainMenuTest
{
  protected:
    void SetUp() override
    {
        // The base fixture is set up first and the menu is built on top of it. The fixed 1280x1024
        // screen matters to tests that click at plain coordinates such as (1000, 900).
        MainMenuTest::SetUp();
        build(1280, 1024);
    }
    irr::gui::IGUIElement* button(irr::s32 id) { return findById(menu, id); }
    // Multiplayer shows the server list, its Advanced button the Multiplayer window.
    void openMultiplayerWindow()
    {
        // The Advanced button sits inside the server list, which starts hidden, so the list has to
        // be opened before that button can be clicked.
        input->click(button(menu_id::kMultiplayer));
        input->click(menu->serverList()->advancedButton());
        // A failed ASSERT in a helper returns from the helper only; the calling test carries on
        // with its next line.
        ASSERT_TRUE(menu->multiplayerWindow()->isVisible());
    }
    void chooseMode(irr::s32 index)
    {
        // Key strokes go to the element that has focus, so the mode box is focused just before the
        // key. The box has two entries, so one key is enough: Down moves from 0 to 1, Up moves
        // from 1 to 0 and leaves 0 where it is. An index other than 0 or 1 cannot be reached this
        // way.
        input->click(menu->multiplayerWindow());
        environment->setFocus(menu->modeBox());
        input->keyStroke(index == 0 ? irr::KEY_UP : irr::KEY_DOWN);
        ASSERT_EQ(menu->modeBox()->getSelected(), index);
    }
    // The menu's children from back to front.
    std::vector<irr::gui::IGUIElement*> stacking()
    {
        // Returns a copy, so a test can keep one order and compare it with a later one. The engine
        // draws children in list order, which makes back() the window in front.
        std::vector<irr::gui::IGUIElement*> order;
        for (irr::gui::IGUIElement* child : menu->getChildren())
            order.push_back(child);
        return order;
    }
};

// ---- Start and its port check -------------------------------------------------------------

struct PortCase {
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    // Index in the mode box: 0 hosts a game, 1 connects to a server.
    irr::s32 mode;
    // The text as typed, not a number, so that empty and non-numeric input can be tried too.
    const wchar_t* port;
    bool accepted;
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as PortCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const PortCase& row, std::ostream* out)
{
    *out << row.name;
}

class StartPort : public MenuEvents, public ::testing::WithParamInterface<PortCase>
{
};

TEST_P(StartPort, RejectsPortsOutsideTheRangeWithTheModesOwnText)
{
    const PortCase& row = GetParam();
    openMultiplayerWindow();
    chooseMode(row.mode);
    input->retype(menu->portEdit(), row.port);
    // Confirms that the box took the text unchanged, so a failure further down concerns the port
    // check and not the typing.
    ASSERT_EQ(std::wstring(menu->portEdit()->getText()), row.port);
    // Drops whatever was recorded on the way to the window; the comparisons below then see only
    // what Start posts.
    recorder.commands.clear();
    input->click(menu->startButton());

    const std::vector<ShownMessage> shown = shownMessages(environment);
    if (row.accepted) {
        EXPECT_TRUE(shown.empty());
        // An accepted start locks the mode box and the Start button, while a refused one leaves
        // both usable so the player can correct the port and try again.
        EXPECT_FALSE(menu->modeBox()->isEnabled());
        EXPECT_FALSE(menu->startButton()->isEnabled());
        const MenuCommand expected =
            row.mode == 0 ? MenuCommand::HostGame : MenuCommand::JoinServer;
        // Comparing the whole vector also fails when the command is posted twice or another one
        // comes with it.
        EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{expected});
    } else {
        // Must be an ASSERT, since the next lines read shown[0].
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].caption, L"Error");
        EXPECT_EQ(shown[0].text, row.mode == 0 ? kHostError : kJoinError);
        EXPECT_TRUE(menu->modeBox()->isEnabled());
        EXPECT_TRUE(menu->startButton()->isEnabled());
        EXPECT_TRUE(recorder.commands.empty());
    }
}

// Each mode gets both ends of the range and their neighbours: 1 and 65535 pass, 0 and 65536 fail.
// The lambda turns the name field into the test's suffix, for example HostZero.
INSTANTIATE_TEST_SUITE_P(
    Ports, StartPort,
    ::testing::Values(
        PortCase{"HostZero", 0, L"0", false}, PortCase{"HostTooHigh", 0, L"65536", false},
        PortCase{"HostEmpty", 0, L"", false}, PortCase{"HostLetters", 0, L"abc", false},
        PortCase{"JoinZero", 1, L"0", false}, PortCase{"JoinTooHigh", 1, L"65536", false},
        PortCase{"JoinEmpty", 1, L"", false}, PortCase{"JoinLetters", 1, L"abc", false},
        PortCase{"HostLowest", 0, L"1", true}, PortCase{"HostHighest", 0, L"65535", true},
        PortCase{"JoinLowest", 1, L"1", true}, PortCase{"JoinHighest", 1, L"65535", true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- buttons ------------------------------------------------------------------------------

TEST_F(MenuEvents, QuitAndSavePostTheirCommands)
{
    input->click(button(menu_id::kQuit));
    EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{MenuCommand::QuitGame});

    // The recorder keeps adding to its list, so the Quit command has to go before the next
    // whole-list comparison.
    recorder.commands.clear();
    input->click(button(menu_id::kSettings));
    input->retype(menu->playerNameEdit(), L"Saved Player");
    input->click(button(menu_id::kSaveSettings));
    EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{MenuCommand::SaveSettings});
    // The edit box holds wide text and the record a narrow string, so this covers the conversion
    // as well as the copy.
    EXPECT_STREQ(settings.playerName, "Saved Player") << "the controls are copied before saving";
}

// The password question of a listed server, answered with the engine's own input.
TEST_F(MenuEvents, ThePasswordQuestionFillsThePasswordBoxAndAsksToJoinAgain)
{
    struct Case {
        const char* what;
        bool pressEnter; // or click a button
        bool join;
    };
    // When pressEnter is set the button choice is not looked at; otherwise join picks between the
    // Join and the Cancel button.
    const Case cases[] = {
        {"Join", false, true},
        {"Enter in the box", true, true},
        {"Cancel", false, false},
    };
    for (const Case& c : cases) {
        recorder.commands.clear();
        // The cases share one menu. Without this reset the "s3cret" of an earlier case would still
        // be in the box: a failed fill would go unnoticed and the Cancel case, which expects an
        // empty box, would fail.
        menu->passwordEdit()->setText(L"");
        menu->askForPassword(L"10.0.0.7:50505");
        irr::gui::IGUIWindow* prompt = menu->passwordPrompt();
        ASSERT_NE(prompt, nullptr) << c.what;
        EXPECT_NE(findByText(prompt, L"The server 10.0.0.7:50505 needs a password to join:"),
                  nullptr);
        // The second argument makes the engine search nested children too, not just the direct
        // ones.
        auto* box = static_cast<irr::gui::IGUIEditBox*>(
            prompt->getElementFromId(menu_id::kPasswordPromptBox, true));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isPasswordBox()) << "typed as stars";
        input->retype(box, L"s3cret");
        if (c.pressEnter)
            input->keyStroke(irr::KEY_RETURN);
        else
            input->click(prompt->getElementFromId(
                c.join ? menu_id::kPasswordJoin : menu_id::kPasswordCancel, true));
        // Once answered, the menu reports no prompt, so the prompt and box pointers are of use
        // only before this point in each pass.
        EXPECT_EQ(menu->passwordPrompt(), nullptr) << c.what << ": the question closes";
        EXPECT_EQ(std::wstring(menu->passwordEdit()->getText()), c.join ? L"s3cret" : L"")
            << c.what;
        // Joining posts exactly one command and cancelling posts none.
        EXPECT_EQ(recorder.commands, c.join
                                         ? std::vector<MenuCommand>{MenuCommand::JoinWithPassword}
                                         : std::vector<MenuCommand>{})
            << c.what;
    }
    // The password box is no setting: applying the menu leaves nothing of it in the record.
    input->click(button(menu_id::kAdvanced));
    menu->applyToSettings();
    const std::string record(reinterpret_cast<const char*>(&settings), sizeof(settings));
    EXPECT_EQ(record.find("s3cret"), std::string::npos);
}

TEST_F(MenuEvents, SingleplayerShowsAndHidesTheSongChooser)
{
    // The same button opens and closes the chooser, and opened from here it is not marked as
    // serving a lobby.
    input->click(button(menu_id::kSingleplayer));
    EXPECT_TRUE(menu->songChooser()->isVisible());
    EXPECT_FALSE(menu->chooserForLobby);
    input->click(button(menu_id::kSingleplayer));
    EXPECT_FALSE(menu->songChooser()->isVisible());
}

TEST_F(MenuEvents, TheChooserAndTheMultiplayerSideExcludeEachOther)
{
    // Settings is opened at the start only so the last check can show that none of the switches
    // below closed it.
    input->click(button(menu_id::kSettings));
    input->click(button(menu_id::kSingleplayer));
    ASSERT_TRUE(menu->songChooser()->isVisible());

    // Opening the list closes the chooser and also sets chooserForLobby, which the Singleplayer
    // button clears again further down.
    input->click(button(menu_id::kMultiplayer));
    EXPECT_TRUE(menu->serverList()->isVisible());
    EXPECT_FALSE(menu->songChooser()->isVisible());
    EXPECT_TRUE(menu->chooserForLobby);

    input->click(menu->serverList()->advancedButton());
    EXPECT_TRUE(menu->multiplayerWindow()->isVisible());
    EXPECT_TRUE(menu->chooserForLobby);

    // One click has to close both the server list and the Multiplayer window, not just the one
    // opened last.
    input->click(button(menu_id::kSingleplayer));
    EXPECT_TRUE(menu->songChooser()->isVisible());
    EXPECT_FALSE(menu->serverList()->isVisible());
    EXPECT_FALSE(menu->multiplayerWindow()->isVisible());
    EXPECT_FALSE(menu->chooserForLobby);

    // Advanced is reached again through the list; opening the window hides the chooser.
    input->click(button(menu_id::kMultiplayer));
    // The Singleplayer click closed the list, so Multiplayer had to be clicked again before this
    // button could be reached.
    input->click(menu->serverList()->advancedButton());
    EXPECT_FALSE(menu->songChooser()->isVisible());
    EXPECT_TRUE(menu->chooserForLobby);
    input->click(menu->serverList()->advancedButton());
    EXPECT_FALSE(menu->multiplayerWindow()->isVisible()) << "Advanced toggles";

    EXPECT_TRUE(menu->settingsWindow()->isVisible()) << "the Settings window is never hidden";
}

TEST_F(MenuEvents, ChangeControlsShowsTheControlsDialogInFront)
{
    input->click(button(menu_id::kSettings));
    input->click(findById(menu->settingsWindow(), menu_id::kChangeControls));
    EXPECT_TRUE(menu->controlsDialog()->isVisible());
    // The last child is drawn on top, so this says the dialog covers its siblings.
    EXPECT_EQ(stacking().back(), menu->controlsDialog());
    input->click(button(menu_id::kSettings));
    EXPECT_FALSE(menu->settingsWindow()->isVisible());
    EXPECT_TRUE(menu->controlsDialog()->isVisible()) << "closing Settings leaves the dialog";
}

// ---- focus and stacking -------------------------------------------------------------------

TEST_F(MenuEvents, AClickedWindowComesToTheFront)
{
    // The order of these two clicks matters: the window opened last is in front, which gives the
    // test a known start.
    input->click(button(menu_id::kSettings));
    input->click(button(menu_id::kMultiplayer));
    ASSERT_EQ(stacking().back(), menu->serverList());

    // The Settings window's title bar.
    const irr::core::recti frame = menu->settingsWindow()->getAbsolutePosition();
    // At this screen size the frame is (160, 10)-(400, 280), so the click lands at (280, 15). Five
    // pixels below the top edge is still above the first control, which starts at 25, so no
    // control takes the click.
    input->pressAndRelease(frame.getCenter().X, frame.UpperLeftCorner.Y + 5);
    EXPECT_EQ(stacking().back(), menu->settingsWindow());

    // The list spans x from 440 to 840 and Settings ends at 400, so neither title bar is covered
    // by the other window.
    input->pressAndRelease(menu->serverList()->getAbsolutePosition().getCenter().X,
                           menu->serverList()->getAbsolutePosition().UpperLeftCorner.Y + 5);
    EXPECT_EQ(stacking().back(), menu->serverList());
}

TEST_F(MenuEvents, TheBackgroundAndTheMainButtonsNeverRise)
{
    input->click(button(menu_id::kSettings));
    const std::vector<irr::gui::IGUIElement*> before = stacking();

    // The panel ends at (155, 125) and the Settings window at (400, 280). The song chooser's
    // rectangle does include this point, but it is hidden here and takes no clicks.
    input->pressAndRelease(1000, 900); // bare background
    EXPECT_EQ(environment->getFocus(), menu->background());
    EXPECT_EQ(stacking(), before);

    // Clears the focus so that the click on Quit has to set it afresh, which is the moment a
    // window would be raised.
    environment->setFocus(nullptr);
    input->click(button(menu_id::kQuit));
    EXPECT_EQ(stacking(), before);
}

TEST_F(MenuEvents, AJoystickReportIsNotedAndPassedOn)
{
    input->pressAndRelease(1000, 900);
    irr::SEvent joystick;
    // The event is a plain struct with a union inside; zeroing it gives every field that is not
    // set below a known value.
    std::memset(&joystick, 0, sizeof(joystick));
    joystick.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
    ::testing::internal::CaptureStdout();
    // Handed straight to the menu, with capture started just before, so the captured text comes
    // from this one call.
    menu->OnEvent(joystick);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "test\n");
}

// ---- mode box -----------------------------------------------------------------------------

TEST_F(MenuEvents, TheModeEnablesTheAddressOrTheServerFields)
{
    openMultiplayerWindow();
    irr::gui::IGUIElement* lan = findById(menu->multiplayerWindow(), menu_id::kLan);
    irr::gui::IGUIElement* serverName = nullptr;
    // The server name box has no id of its own (-1, like the other edit boxes here), so it is
    // found by kind and rectangle. Moving it in the layout means changing these numbers too.
    for (irr::gui::IGUIElement* child : menu->multiplayerWindow()->getChildren()) {
        if (child->getType() == irr::gui::EGUIET_EDIT_BOX &&
            child->getRelativePosition() == irr::core::recti(60, 75, 260, 95))
            serverName = child;
    }
    ASSERT_NE(serverName, nullptr);

    // The box starts on entry 0, so joining is tried first; that way both choices are real changes
    // of selection.
    chooseMode(1);
    EXPECT_TRUE(menu->ipEdit()->isEnabled());
    EXPECT_FALSE(serverName->isEnabled());
    EXPECT_FALSE(lan->isEnabled());

    chooseMode(0);
    EXPECT_FALSE(menu->ipEdit()->isEnabled());
    EXPECT_TRUE(serverName->isEnabled());
    EXPECT_TRUE(lan->isEnabled());
}

// ---- restart notice -----------------------------------------------------------------------

TEST_F(MenuEvents, OnlyFullscreenAndResolutionAskForARestart)
{
    input->click(button(menu_id::kSettings));
    irr::gui::IGUIWindow* window = menu->settingsWindow();

    // Left-handed, player 2 layout, name and volume take effect at once.
    input->click(findById(window, menu_id::kLeftHanded));
    // The combo box is changed by keyboard: with focus on it, Down moves to the next layout.
    environment->setFocus(findById(window, menu_id::kShowPlayer2));
    input->keyStroke(irr::KEY_DOWN);
    input->retype(menu->playerNameEdit(), L"Quiet");
    // The spin boxes share the id -1, so they are picked out by type rather than looked up.
    for (irr::gui::IGUIElement* child : window->getChildren()) {
        if (child->getType() == irr::gui::EGUIET_SPIN_BOX) {
            environment->setFocus(child);
            input->keyStroke(irr::KEY_DOWN);
        }
    }
    EXPECT_TRUE(shownMessages(environment).empty());

    input->click(findById(window, menu_id::kFullscreen));
    std::vector<ShownMessage> shown = shownMessages(environment);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, L"Info");
    EXPECT_EQ(shown[0].text, kRestart);
    // The first notice has to be gone before the next change, or the count of one below could not
    // be pinned on the resolution.
    closeMessages(environment, *input);
    ASSERT_TRUE(shownMessages(environment).empty());

    environment->setFocus(findById(window, menu_id::kResolution));
    // Moves from the first resolution to the second; the notice depends on the selection really
    // changing.
    input->keyStroke(irr::KEY_DOWN);
    shown = shownMessages(environment);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, kRestart);
}

} // namespace
} // namespace fbz::test
