// Changing the key bindings: a clicked box waits for a key or joystick button, "Set" stores
// the eight numbers.
#include "menu_fixture.h"

#include "menus/gui_controls_dialog.h"
#include "menus/menu_ids.h"
#include "platform/joystick/joystick_events.h"

#include <cstring>

namespace fbz::test
{
namespace
{

// Each test starts with the dialog already open over the main menu, reached by clicking Settings
// and then the controls button. Joystick input goes to whichever element has the focus, so a test
// must first click a box or focus the dialog itself.
class ControlsDialog : public MainMenuTest
{
  protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        // Eight buttons makes numbers 0 to 7 valid, which covers buttons 2, 3 and 6 used below.
        // One test lowers the count after the dialog is open.
        settings.joystickButtons = 8;
        build(1280, 1024);
        dialog = menu->controlsDialog();
        input->click(findById(menu, menu_id::kSettings));
        input->click(findById(menu->settingsWindow(), menu_id::kChangeControls));
        // A fatal failure in SetUp makes googletest skip the test body, so no test goes on to
        // click boxes of a hidden dialog.
        ASSERT_TRUE(dialog->isVisible());
    }
    std::wstring shown(std::size_t row) { return dialog->box(row)->getText(); }
    // A joystick report with `pressed` buttons down, handed to the focused element the way
    // the menus' receiver hands it on.
    bool joystick(irr::u32 pressed)
    {
        irr::SEvent event;
        // SEvent holds a union, so clearing all its bytes leaves the axes and the other joystick
        // fields at zero before the two fields that matter are set.
        std::memset(&event, 0, sizeof(event));
        event.EventType = irr::EET_JOYSTICK_INPUT_EVENT;
        // ButtonStates has one bit per button: button 3 is 1u << 3, or 8, and buttons 3 and 6
        // together are 72.
        event.JoystickEvent.ButtonStates = pressed;
        irr::gui::IGUIElement* focus = environment->getFocus();
        // False means either that nothing has the focus or that the focused element refused the
        // event; true means that it was consumed.
        return focus != nullptr && focus->OnEvent(event);
    }

    // An axis motion as the joystick reader posts it, handed on like a joystick report.
    bool axis(std::uint8_t number, std::int16_t value)
    {
        irr::gui::IGUIElement* focus = environment->getFocus();
        // The event is built by the same axisMotionEvent function the joystick code provides, so
        // the test does not repeat its encoding.
        return focus != nullptr && focus->OnEvent(axisMotionEvent({0, number, value}));
    }

    // Fetched from the menu in SetUp; the fixture borrows it and never drops it.
    GUIControlsDialog* dialog = nullptr;
};

// Row numbers index the boxes and the settings arrays alike. Rows 5 and 6 hold Return (13) and
// Shift (16) by default.
constexpr std::size_t kStrum1Row = 5;
constexpr std::size_t kStrum2Row = 6;

TEST_F(ControlsDialog, OpeningShowsTheCurrentCodes)
{
    // The boxes show Irrlicht key codes in decimal: 112 to 116 are F1 to F5, 13 is Return, 16 is
    // Shift and 27 is Escape.
    const wchar_t* defaults[] = {L"112", L"113", L"114", L"115", L"116", L"13", L"16", L"27"};
    for (std::size_t row = 0; row < kBindingCount; ++row)
        EXPECT_EQ(shown(row), defaults[row]) << row;
    EXPECT_EQ(std::wstring(dialog->getText()), L"Controls");
}

TEST_F(ControlsDialog, EveryBoxHasItsBindingsNameBesideIt)
{
    const wchar_t* names[] = {L"F1", L"F2", L"F3", L"F4", L"F5", L"Return", L"Shift", L"Escape"};
    for (std::size_t row = 0; row < kBindingCount; ++row) {
        EXPECT_EQ(std::wstring(dialog->name(row)->getText()), names[row]) << row;
        EXPECT_TRUE(
            dialog->getAbsolutePosition().isRectCollided(dialog->name(row)->getAbsolutePosition()))
            << "inside the dialog";
    }
}

TEST_F(ControlsDialog, TheNameFollowsTheCapture)
{
    input->click(dialog->box(0));
    // Starting a capture blanks the name, since the old one no longer matches the prompt in the
    // box.
    EXPECT_EQ(std::wstring(dialog->name(0)->getText()), L"");
    input->key(irr::KEY_KEY_A, true);
    EXPECT_EQ(std::wstring(dialog->name(0)->getText()), L"A");
    input->click(dialog->box(6));
    // The right Shift key has its own code, 161, distinct from the general Shift code 16 that this
    // row starts with.
    input->key(irr::KEY_RSHIFT, true);
    EXPECT_EQ(std::wstring(dialog->name(6)->getText()), L"Right Shift");
    EXPECT_EQ(shown(6), L"161");
}

TEST_F(ControlsDialog, ACapturedJoystickButtonIsTheActionsJoystickBinding)
{
    // Capturing a button prints a line, so standard output is captured around the report to keep
    // it out of the test log.
    input->click(dialog->box(1));
    ::testing::internal::CaptureStdout();
    joystick(1u << 3);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown(1), L"3");
    EXPECT_EQ(std::wstring(dialog->name(1)->getText()), L"Joystick button 3");
    input->click(dialog->setButton());
    // The box reads "3", yet Set must store that as a joystick button and not as key code 3. The
    // two kinds of binding live in separate arrays, so row 1 keeps key 113 beside button 3.
    EXPECT_EQ(settings.joystickKeys[1], 3);
    EXPECT_EQ(settings.keys[1], 113) << "the key of fret 2 stays F2";
    // Opened again, the box shows the key again.
    dialog->setSettings(&settings);
    // Handing over the settings again refills the boxes from the keys, even for a row that also
    // has a joystick button.
    EXPECT_EQ(shown(1), L"113");
    EXPECT_EQ(std::wstring(dialog->name(1)->getText()), L"F2");
}

TEST_F(ControlsDialog, AClickedBoxTakesTheNextKeyAndSetStoresIt)
{
    input->click(dialog->box(0));
    EXPECT_EQ(shown(0), L"<press key>");
    EXPECT_TRUE(input->key(irr::KEY_KEY_A, true));
    EXPECT_EQ(shown(0), L"65");
    // The release of the captured key and the press of the next one are still consumed, but
    // neither may alter the box.
    EXPECT_TRUE(input->key(irr::KEY_KEY_A, false));
    EXPECT_TRUE(input->key(irr::KEY_KEY_B, true));
    EXPECT_EQ(shown(0), L"65") << "the key-down ended the capture";

    input->click(dialog->setButton());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settings.keys[0], 65);
    // Set writes all rows; one that was not clicked writes back the code it already showed.
    EXPECT_EQ(settings.keys[1], 113);
}

TEST_F(ControlsDialog, SetWithoutAKeyStoresZero)
{
    input->click(dialog->box(2));
    input->click(dialog->setButton());
    // The box still holds the prompt when Set is clicked, and a text without a leading number
    // reads as 0. The former code 114 is therefore lost.
    EXPECT_EQ(settings.keys[2], 0);
    EXPECT_EQ(settings.keys[3], 115);
}

TEST_F(ControlsDialog, ASecondBoxTakesOverTheCapture)
{
    input->click(dialog->box(0));
    input->click(dialog->box(5));
    input->key(irr::KEY_SPACE, true);
    // Only one capture runs at a time. The abandoned box keeps its prompt; its old code does not
    // come back.
    EXPECT_EQ(shown(0), L"<press key>");
    EXPECT_EQ(shown(5), L"32");
}

TEST_F(ControlsDialog, AJoystickButtonWhileCapturingBecomesTheBinding)
{
    input->click(dialog->box(1));
    ::testing::internal::CaptureStdout();
    // The mask is 8 + 64 = 72. Its lowest set bit is bit 3, so button 3 wins over button 6.
    EXPECT_TRUE(joystick((1u << 3) | (1u << 6)));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "test\n");
    EXPECT_EQ(shown(1), L"3") << "the lowest pressed button";
    EXPECT_FALSE(dialog->capturing());

    ::testing::internal::CaptureStdout();
    // The capture has ended, so button 2 is consumed without printing a line or changing the box.
    EXPECT_TRUE(joystick(1u << 2)) << "swallowed while not capturing";
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(shown(1), L"3");
}

TEST_F(ControlsDialog, AButtonBeyondTheJoysticksCountIsNotTaken)
{
    // With two buttons only 0 and 1 are valid. Button 3 is ignored and the capture stays open,
    // waiting for a valid input.
    settings.joystickButtons = 2;
    input->click(dialog->box(1));
    joystick(1u << 3);
    EXPECT_TRUE(dialog->capturing());
    EXPECT_EQ(shown(1), L"<press key>");
}

TEST_F(ControlsDialog, KeysWhileNotCapturingAreSwallowed)
{
    const irr::core::recti frame = dialog->getAbsolutePosition();
    // A press five pixels below the top edge lands on the dialog's own frame and not on a box,
    // which gives the dialog the focus without starting a capture.
    input->pressAndRelease(frame.getCenter().X, frame.UpperLeftCorner.Y + 5);
    ASSERT_EQ(environment->getFocus(), dialog);
    EXPECT_TRUE(input->key(irr::KEY_KEY_Q, true));
    EXPECT_TRUE(input->key(irr::KEY_KEY_Q, false));
    // 81 is the code of Q; it must not turn up in any row.
    for (std::size_t row = 0; row < kBindingCount; ++row)
        EXPECT_NE(shown(row), L"81");
}

TEST_F(ControlsDialog, TheDialogIsDraggedInsideTheScreen)
{
    const irr::core::position2di start = dialog->getAbsolutePosition().UpperLeftCorner;
    // The press is at (50, 5) inside the dialog and the move ends at (20, 45), so the dialog must
    // shift by (-30, 40). The release at the same point adds nothing.
    input->mouse(irr::EMIE_LMOUSE_PRESSED_DOWN, start.X + 50, start.Y + 5);
    input->mouse(irr::EMIE_MOUSE_MOVED, start.X + 20, start.Y + 45);
    input->mouse(irr::EMIE_LMOUSE_LEFT_UP, start.X + 20, start.Y + 45);
    EXPECT_EQ(dialog->getAbsolutePosition().UpperLeftCorner,
              start + irr::core::position2di(-30, 40));
}

TEST(ControlsDialogAlone, StoringWithoutSettingsSaysSoAndChangesNothing)
{
    irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
    auto* dialog = new GUIControlsDialog(device->getGUIEnvironment(), nullptr);
    EXPECT_EQ(dialog->getRelativePosition(), irr::core::recti(0, 0, 350, 250));
    ::testing::internal::CaptureStdout();
    // With no settings handed over there is nowhere to store, so the call must print its message
    // and return without using a null pointer.
    dialog->storeBindings();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "ERROR: game settings struct not initialized\n");
    // The test holds the reference that came from new, and gives it up before the device whose
    // environment the dialog was created with.
    dialog->drop();
    device->drop();
}

TEST(ControlsDialogAlone, ABoxsTextAsABinding)
{
    // The leading number is read and then cut to one byte: -2 becomes 256 - 2 = 254 and 300
    // becomes 300 - 256 = 44. Reading stops at the first character that is no digit, so "12abc"
    // gives 12, and a text with no number in front gives 0.
    const struct {
        const wchar_t* text;
        std::uint8_t binding;
    } rows[] = {{L"65", 65},    {L"-2", 254}, {L"300", 44},  {L"<press key>", 0},
                {L"12abc", 12}, {L"", 0},     {L"255", 255}, {L"+7", 7}};
    for (const auto& row : rows)
        EXPECT_EQ(bindingFromText(row.text), row.binding) << std::wstring(row.text).size();
}

// A strum bar on a hat's vertical axis 7: up for strum 1, down for strum 2.
TEST_F(ControlsDialog, AnAxisMovedPastHalfItsRangeIsCapturedWithItsDirection)
{
    input->click(dialog->box(kStrum1Row));
    // 16384 is half of 32768. The value has to lie beyond it, so -16384 is consumed but leaves the
    // capture running, while -32767 ends it.
    EXPECT_TRUE(axis(7, -16384)) << "half is not past half";
    EXPECT_TRUE(dialog->capturing());
    EXPECT_TRUE(axis(7, -32767));
    EXPECT_FALSE(dialog->capturing());
    EXPECT_EQ(shown(kStrum1Row), L"7-");
    EXPECT_EQ(std::wstring(dialog->name(kStrum1Row)->getText()), L"Joystick axis 7 -");
    // The bar returns to its centre between the two captures; with no capture running this motion
    // binds nothing.
    axis(7, 0);
    input->click(dialog->box(kStrum2Row));
    axis(7, 32767);
    EXPECT_EQ(shown(kStrum2Row), L"7+");
    EXPECT_EQ(std::wstring(dialog->name(kStrum2Row)->getText()), L"Joystick axis 7 +");

    input->click(dialog->setButton());
    EXPECT_EQ(settings.joystickAxes[kStrum1Row], axisDirection(7, false));
    EXPECT_EQ(settings.joystickAxes[kStrum2Row], axisDirection(7, true));
    // Row 5 shows "7-", whose leading number is 7. The direction must not also be stored as button
    // 7, nor as key code 7 in place of Return.
    EXPECT_EQ(settings.joystickKeys[kStrum1Row], kNoJoystickBinding) << "button 7 unbound";
    EXPECT_EQ(settings.joystickKeys[kStrum2Row], kNoJoystickBinding) << "axis 1 unbound";
    EXPECT_EQ(settings.keys[kStrum1Row], 13) << "Return stays";
    EXPECT_EQ(settings.keys[kStrum2Row], 16) << "Shift stays";
    for (std::size_t row = 0; row < kStrum1Row; ++row)
        EXPECT_EQ(settings.joystickAxes[row], kNoAxisDirection) << row;
}

TEST_F(ControlsDialog, AnAxisStandingPastHalfIsCapturedOnlyOnceItMovesThere)
{
    // A trigger that rests at its positive end, seen before the capture.
    environment->setFocus(dialog);
    // The motion binds nothing, but the dialog still remembers where the axis stands. That is why
    // 32000 and 30000 below do not count as moving past half.
    EXPECT_TRUE(axis(2, 32767)) << "swallowed while not capturing";
    input->click(dialog->box(0));
    axis(2, 32000);
    axis(2, 30000);
    EXPECT_TRUE(dialog->capturing()) << "it stood there already";
    // -20000 is past half on the other side, so the axis has moved into a new direction and is
    // taken as "2-".
    axis(2, -20000);
    EXPECT_FALSE(dialog->capturing());
    EXPECT_EQ(shown(0), L"2-");
}

TEST_F(ControlsDialog, AButtonOrAnAxisReplacesTheOtherAsTheJoystickBinding)
{
    // Row 1 starts with an axis direction, so that capturing a button has something to replace.
    settings.joystickAxes[1] = axisDirection(4, true);
    input->click(dialog->box(1));
    ::testing::internal::CaptureStdout();
    joystick(1u << 3);
    ::testing::internal::GetCapturedStdout();
    // A second row is captured before Set is clicked; one Set must store both, a button for row 1
    // and a direction for row 2.
    input->click(dialog->box(2));
    axis(5, 30000);
    input->click(dialog->setButton());
    EXPECT_EQ(settings.joystickKeys[1], 3);
    EXPECT_EQ(settings.joystickAxes[1], kNoAxisDirection);
    EXPECT_EQ(settings.joystickAxes[2], axisDirection(5, true));
    EXPECT_EQ(settings.joystickKeys[2], kNoJoystickBinding);
}

TEST_F(ControlsDialog, AxisMotionsWhileNotCapturingChangeNothing)
{
    environment->setFocus(dialog);
    EXPECT_TRUE(axis(7, 32767));
    EXPECT_TRUE(axis(7, -32767));
    // A captured direction ends its box's text with its sign. The last motion was negative, so a
    // wrong capture would show as a trailing minus.
    for (std::size_t row = 0; row < kBindingCount; ++row)
        EXPECT_NE(shown(row).back(), L'-') << row;
    // Set after the ignored motions must not store a direction remembered from them either.
    input->click(dialog->setButton());
    for (std::size_t row = 0; row < kBindingCount; ++row)
        EXPECT_EQ(settings.joystickAxes[row], kNoAxisDirection) << row;
}

} // namespace
} // namespace fbz::test
