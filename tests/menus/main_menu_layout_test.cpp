// The menu's windows and controls where a player finds them: every control's kind, id,
// rectangle (relative to its window), text, tooltip, enabled and visible state, on a large
// and on the smallest screen.
#include "menu_fixture.h"

#include "menus/game_lobby.h"
#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_server_list.h"
#include "menus/menu_ids.h"

#include <string>

namespace fbz::test
{
namespace
{

using irr::core::recti;
using irr::gui::EGUI_ELEMENT_TYPE;

// One control: found among its parent's children by kind and rectangle.
struct Control {
    // Kind and rectangle together are the key by which a row finds its element; the other fields
    // are then compared with what was found.
    EGUI_ELEMENT_TYPE kind;
    // -1 is the engine's value for an element without an id. Many controls share it, which is why
    // rows are not looked up by id.
    irr::s32 id;
    // Relative to the parent, so a window's rows stay the same wherever the window is placed.
    recti rectangle;
    const wchar_t* text;
    bool enabled;
    bool visible;
    // Defaults to empty, so rows without a tooltip leave it out and are still checked for having
    // none.
    const wchar_t* tooltip = L"";
};

// Used only in failure messages; the panel, for example, reads "(5, 5)-(155, 125)".
std::string shown(const recti& r)
{
    return "(" + std::to_string(r.UpperLeftCorner.X) + ", " + std::to_string(r.UpperLeftCorner.Y) +
           ")-(" + std::to_string(r.LowerRightCorner.X) + ", " +
           std::to_string(r.LowerRightCorner.Y) + ")";
}

std::string narrow(const wchar_t* text)
{
    // Each character is cut down to one byte, which is enough for the plain ASCII captions in
    // these tables. A null pointer gives an empty string.
    std::string out;
    for (const wchar_t* at = text; at != nullptr && *at != 0; ++at)
        out += static_cast<char>(*at);
    return out;
}

// Checks every row against the children of parent; each row must match exactly one child.
void expectControls(irr::gui::IGUIElement* parent, const std::vector<Control>& rows)
{
    // This ASSERT and the one below return from this function only, so a missing parent or control
    // ends this table while the calling test goes on.
    ASSERT_NE(parent, nullptr);
    for (const Control& row : rows) {
        // Adds the row's text and rectangle to any failure in this pass; without it a mismatch
        // would not tell which row it belongs to.
        SCOPED_TRACE(narrow(row.text) + " at " + shown(row.rectangle));
        irr::gui::IGUIElement* found = nullptr;
        for (irr::gui::IGUIElement* child : parent->getChildren()) {
            // For labels the text is part of the match, so a label with wrong words is reported as
            // missing. For other kinds the text is left to the comparison below, which then shows
            // both the expected and the actual value.
            if (child->getType() == row.kind && child->getRelativePosition() == row.rectangle &&
                (row.kind != irr::gui::EGUIET_STATIC_TEXT ||
                 std::wstring(child->getText()) == row.text))
                found = child;
        }
        // Has to stop here, because the checks that follow use the pointer.
        ASSERT_NE(found, nullptr) << "no such control";
        EXPECT_EQ(found->getID(), row.id);
        EXPECT_EQ(std::wstring(found->getText()), row.text);
        EXPECT_EQ(found->isEnabled(), row.enabled);
        EXPECT_EQ(found->isVisible(), row.visible);
        EXPECT_EQ(std::wstring(found->getToolTipText().c_str()), row.tooltip);
    }
}

// Short names that keep the tables below readable, one row to a control.
const irr::gui::EGUI_ELEMENT_TYPE kLabel = irr::gui::EGUIET_STATIC_TEXT;
const irr::gui::EGUI_ELEMENT_TYPE kButton = irr::gui::EGUIET_BUTTON;
const irr::gui::EGUI_ELEMENT_TYPE kCheck = irr::gui::EGUIET_CHECK_BOX;
const irr::gui::EGUI_ELEMENT_TYPE kCombo = irr::gui::EGUIET_COMBO_BOX;
const irr::gui::EGUI_ELEMENT_TYPE kSpin = irr::gui::EGUIET_SPIN_BOX;
const irr::gui::EGUI_ELEMENT_TYPE kEdit = irr::gui::EGUIET_EDIT_BOX;

// Each TEST_P on this class runs once per screen size listed at the end of the file.
class MenuLayout : public MainMenuTest,
                   public ::testing::WithParamInterface<irr::core::dimension2di>
{
  protected:
    void SetUp() override
    {
        MainMenuTest::SetUp();
        // The parameter's sizes are signed and build() is given unsigned ones, hence the casts.
        build(static_cast<irr::u32>(GetParam().Width), static_cast<irr::u32>(GetParam().Height));
    }
    // Signed, so that rectangles can be worked out by subtracting from the screen size, as in H()
    // - 175.
    irr::s32 W() const { return GetParam().Width; }
    irr::s32 H() const { return GetParam().Height; }
};

TEST_P(MenuLayout, TheMenuCoversTheScreenWithTheBackgroundAndThePanelShowing)
{
    EXPECT_EQ(menu->getRelativePosition(), recti(0, 0, W(), H()));
    EXPECT_EQ(menu->getID(), -1);
    EXPECT_EQ(menu->getParent(), environment->getRootGUIElement());
    EXPECT_FALSE(menu->chooserForLobby);
    EXPECT_TRUE(menu->menuActive);
    // The Multiplayer window hangs from the bottom edge: it spans 849 to 1004 on a screen 1024
    // high and 305 to 460 on one 480 high. Settings ends at 280, so the two do not overlap even on
    // the small screen. Both exist from the start and are merely hidden.
    expectControls(menu, {
                             {irr::gui::EGUIET_IMAGE, menu_id::kBackground, recti(0, 0, W(), H()),
                              L"", true, true},
                             {irr::gui::EGUIET_TAB, -1, recti(5, 5, 155, 125), L"", true, true},
                             {irr::gui::EGUIET_WINDOW, menu_id::kSettingsWindow,
                              recti(160, 10, 400, 280), L"Settings", true, false},
                             {irr::gui::EGUIET_WINDOW, menu_id::kMultiplayerWindow,
                              recti(10, H() - 175, 280, H() - 20), L"Multiplayer", true, false},
                         });
    // With no close button showing, these windows are opened and closed through the menu's own
    // buttons.
    EXPECT_FALSE(menu->settingsWindow()->getCloseButton()->isVisible());
    EXPECT_FALSE(menu->multiplayerWindow()->getCloseButton()->isVisible());

    // The panel has no id, so it is found as the menu's child of the tab kind.
    irr::gui::IGUIElement* panel = nullptr;
    for (irr::gui::IGUIElement* child : menu->getChildren()) {
        if (child->getType() == irr::gui::EGUIET_TAB)
            panel = child;
    }
    // These rectangles are relative to the panel, not the screen; the buttons are 20 high and
    // follow each other every 30 pixels.
    expectControls(
        panel,
        {
            {kButton, menu_id::kSingleplayer, recti(5, 5, 145, 25), L"Singleplayer", true, true},
            {kButton, menu_id::kMultiplayer, recti(5, 35, 145, 55), L"Multiplayer", true, true},
            {kButton, menu_id::kSettings, recti(5, 65, 145, 85), L"Settings", true, true},
            {kButton, menu_id::kQuit, recti(5, 95, 145, 115), L"Quit", true, true},
        });
}

TEST_P(MenuLayout, TheDialogsArePlacedAndHidden)
{
    const irr::s32 w = W();
    const irr::s32 h = H();
    // A null caption means the dialog's text is not compared, as for the song chooser.
    struct Placed {
        irr::gui::IGUIElement* dialog;
        recti rectangle;
        const wchar_t* caption;
    };
    // The list is 400 by 300 around the screen's centre: (440, 362)-(840, 662) on the large
    // screen, (120, 90)-(520, 390) on the small one. The other two are measured from the right
    // edge; at 640 wide the controls dialog spans x from 190 to 468.
    for (const Placed& placed : {
             Placed{menu->serverList(), recti(w / 2 - 200, h / 2 - 150, w / 2 + 200, h / 2 + 150),
                    L"Server List"},
             Placed{menu->songChooser(), recti(w - 340, 10, w - 10, h - 20), nullptr},
             Placed{menu->controlsDialog(), recti(w - 450, 10, w - 172, 230), L"Controls"},
         }) {
        ASSERT_NE(placed.dialog, nullptr);
        EXPECT_EQ(placed.dialog->getParent(), menu);
        EXPECT_EQ(placed.dialog->getRelativePosition(), placed.rectangle);
        EXPECT_FALSE(placed.dialog->isVisible());
        if (placed.caption != nullptr) {
            EXPECT_EQ(std::wstring(placed.dialog->getText()), placed.caption);
        }
    }
    // Only the lobby's parent and its hidden state are checked here, not its place.
    ASSERT_NE(menu->lobby(), nullptr);
    EXPECT_EQ(menu->lobby()->getParent(), menu);
    EXPECT_FALSE(menu->lobby()->isVisible());
}

TEST_P(MenuLayout, SettingsWindow)
{
    // Nothing in this table depends on the screen size, since the rectangles count from the
    // window's corner. The same rows therefore serve both runs.
    expectControls(
        menu->settingsWindow(),
        {
            {kLabel, -1, recti(10, 30, 100, 50), L"Fullscreen: ", true, true},
            {kCheck, menu_id::kFullscreen, recti(110, 25, 130, 45), L"", true, true},
            {kLabel, -1, recti(10, 50, 100, 60), L"Resolution: ", true, true},
            // A combo box shows its selected item; the engine selects the first one added.
            {kCombo, menu_id::kResolution, recti(110, 48, 230, 63), L"640x480:24", true, true},
            {kLabel, -1, recti(10, 70, 100, 80), L"Volume: ", true, true},
            {kSpin, -1, recti(110, 68, 160, 83), L"1.00", true, true},
            {kLabel, -1, recti(10, 90, 100, 100), L"Name: ", true, true},
            {kEdit, -1, recti(110, 88, 230, 103), L"", true, true},
            {kLabel, -1, recti(10, 110, 100, 130), L"Left-handed: ", true, true},
            {kCheck, menu_id::kLeftHanded, recti(110, 105, 130, 125), L"", true, true},
            {kLabel, -1, recti(10, 130, 120, 150), L"Show Player 2: ", true, true},
            {kCombo, menu_id::kShowPlayer2, recti(110, 128, 230, 143), L"Disabled", true, true},
            {kLabel, -1, recti(10, 150, 100, 160), L"Neck Speed: ", true, true},
            {kSpin, -1, recti(110, 148, 165, 163), L"1.00", true, true},
            {kLabel, -1, recti(10, 170, 100, 180), L"Audio delay: ", true, true},
            {kSpin, -1, recti(110, 168, 165, 183), L"0", true, true,
             L"Milliseconds your sound reaches you late: raise it when you must strum early to "
             L"hit"},
            {kLabel, -1, recti(170, 170, 200, 180), L"ms", true, true},
            {kLabel, -1, recti(10, 190, 100, 200), L"Video delay: ", true, true},
            {kSpin, -1, recti(110, 188, 165, 203), L"0", true, true,
             L"Milliseconds your screen shows a picture late: the notes are drawn that much ahead"},
            {kLabel, -1, recti(170, 190, 200, 200), L"ms", true, true},
            {kButton, menu_id::kChangeControls, recti(10, 210, 150, 230), L"Change controls", true,
             true, L"Change controls"},
            {kButton, menu_id::kSaveSettings, recti(10, 240, 150, 260), L"Save settings", true,
             true, L"Save settings"},
        });
    // The lookup returns the general element type; the cast is justified by the table above, which
    // lists this id as a combo box.
    auto* resolution = static_cast<irr::gui::IGUIComboBox*>(
        findById(menu->settingsWindow(), menu_id::kResolution));
    // The counts are ASSERTs so that the items are read only when they exist. The order matters as
    // well, because the selection is an index into it.
    ASSERT_EQ(resolution->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(resolution->getItem(0)), L"640x480:24");
    EXPECT_EQ(std::wstring(resolution->getItem(1)), L"1280x1024:24");
    auto* layouts = static_cast<irr::gui::IGUIComboBox*>(
        findById(menu->settingsWindow(), menu_id::kShowPlayer2));
    ASSERT_EQ(layouts->getItemCount(), 3u);
    EXPECT_EQ(std::wstring(layouts->getItem(0)), L"Disabled");
    EXPECT_EQ(std::wstring(layouts->getItem(1)), L"Splitscreen");
    EXPECT_EQ(std::wstring(layouts->getItem(2)), L"PiP");
    EXPECT_EQ(menu->playerNameEdit()->getMax(), 63u);
    EXPECT_FALSE(
        static_cast<irr::gui::IGUICheckBox*>(findById(menu->settingsWindow(), menu_id::kFullscreen))
            ->isChecked());
}

TEST_P(MenuLayout, MultiplayerWindow)
{
    // The three texts that explain hosting and joining are tooltips on the controls themselves, so
    // changing their wording in the menu means changing it here as well.
    expectControls(
        menu->multiplayerWindow(),
        {
            {kLabel, -1, recti(10, 30, 70, 50), L"Mode: ", true, true},
            {kCombo, menu_id::kMode, recti(60, 25, 195, 45), L"Host Game", true, true,
             L"If you host a game you have to set the port only. If you connect to a server you "
             L"have to enter its IP and Port"},
            {kLabel, -1, recti(205, 30, 245, 50), L"LAN: ", true, true},
            {kCheck, menu_id::kLan, recti(240, 25, 260, 45), L"", true, true,
             L"Check this, if you don't want your server to be listed on the internet server list"},
            {kButton, menu_id::kStart, recti(190, 130, 260, 150), L"Start", true, true,
             L"Click here if you want to connect to a server or host a game"},
            {kLabel, -1, recti(10, 55, 40, 65), L"IP: ", true, true},
            {kEdit, -1, recti(40, 50, 155, 70), L"", true, true,
             L"Enter an IP here if you want to connect to a server"},
            {kLabel, -1, recti(160, 55, 235, 65), L"Port: ", true, true},
            {kEdit, -1, recti(200, 50, 260, 70), L"", true, true,
             L"Enter the Port of the Server here. Both the server and the client need to enter the "
             L"same number\nIf you are hosting a server make sure this port is not blocked by your "
             L"firewall/router"},
            {kLabel, -1, recti(10, 80, 70, 100), L"Name: ", true, true},
            {kEdit, -1, recti(60, 75, 260, 95), L"", true, true,
             L"If you want your server to be listed in the serverlist, you can enter a custom name "
             L"here"},
            {kLabel, -1, recti(10, 130, 100, 145), L"Max Players: ", true, true},
            {kSpin, -1, recti(100, 125, 140, 145), L"4", true, true},
            {kLabel, -1, recti(10, 105, 80, 120), L"Password: ", true, true},
            {kEdit, -1, recti(80, 100, 260, 120), L"", true, true,
             L"If you host a game, players must enter this password to join; leave it empty for "
             L"a game anyone may join. If you connect to a server, enter its password here. It is "
             L"never saved"},
        });
    // Checked apart from the table, because a password box is of the same element kind as any
    // other edit box.
    EXPECT_TRUE(menu->passwordEdit()->isPasswordBox()) << "the password shows as stars";
    EXPECT_EQ(menu->passwordEdit()->getMax(), 64u);
    // The order is relied on elsewhere: entry 0 hosts and entry 1 joins.
    ASSERT_EQ(menu->modeBox()->getItemCount(), 2u);
    EXPECT_EQ(std::wstring(menu->modeBox()->getItem(0)), L"Host Game");
    EXPECT_EQ(std::wstring(menu->modeBox()->getItem(1)), L"Connect to Server");
    // LAN starts ticked, so by its tooltip a new server is not put on the internet list unless the
    // player unticks it.
    EXPECT_TRUE(
        static_cast<irr::gui::IGUICheckBox*>(findById(menu->multiplayerWindow(), menu_id::kLan))
            ->isChecked());
    // Fifteen characters is the length of the longest dotted IPv4 address, 255.255.255.255.
    EXPECT_EQ(menu->ipEdit()->getMax(), 15u);
    // Five characters hold 65535 but also 65536 and 99999, so the limit does not replace the range
    // check done by Start.
    EXPECT_EQ(menu->portEdit()->getMax(), 5u);
}

TEST_P(MenuLayout, ServerListAtItsPlaceInTheMenu)
{
    // The dialogs carry the id 0, unlike the menu itself, which has -1.
    EXPECT_EQ(menu->serverList()->getID(), 0);
    expectControls(
        menu->serverList(),
        {
            {irr::gui::EGUIET_TABLE, menu_id::kServerTable, recti(10, 30, 390, 260), L"", true,
             true},
            {kButton, menu_id::kUpdate, recti(10, 270, 85, 290), L"Update", true, true},
            {kButton, menu_id::kAdvanced, recti(310, 270, 390, 290), L"Advanced", true, true},
        });
    irr::gui::IGUITable* table = menu->serverList()->table();
    // Signed on purpose, as the engine returns the column count as a signed number.
    ASSERT_EQ(table->getColumnCount(), 4);
}

TEST_P(MenuLayout, ControlsDialogAtItsPlaceInTheMenu)
{
    EXPECT_EQ(menu->controlsDialog()->getID(), 0);
    std::vector<Control> rows;
    // Labels and codes are paired by index, so both arrays need eight entries in the same order.
    const wchar_t* labels[] = {L"Fret 1: ", L"Fret 2: ",  L"Fret 3: ",  L"Fret 4: ",
                               L"Fret 5: ", L"Strum 1: ", L"Strum 2: ", L"Stop: "};
    const wchar_t* codes[] = {L"112", L"113", L"114", L"115", L"116", L"13", L"16", L"27"};
    for (irr::s32 row = 0; row < 8; ++row) {
        // Rows are 20 pixels apart: the first starts at 30 and the eighth at 30 + 20 * 7 = 170.
        // Its box ends at 188, just above the Set button at 195.
        const irr::s32 top = 30 + 20 * row;
        rows.push_back({kLabel, -1, recti(10, top + 2, 100, top + 20), labels[row], true, true});
        // The boxes are expected to be disabled: they show the key's number as decimal text and
        // cannot be typed into.
        rows.push_back({kEdit, -1, recti(70, top, 155, top + 18), codes[row], false, true});
    }
    rows.push_back({kButton, -1, recti(10, 195, 85, 215), L"Set", true, true});
    expectControls(menu->controlsDialog(), rows);
}

// Has no SetUp that builds the menu, unlike MenuLayout, so the test can fill in the theme first.
class MenuSkin : public MainMenuTest
{
};

// A theme with a colour of its own for every skin colour but the last, which keeps the
// engine's.
TEST_F(MenuSkin, TheMetallicSkinTakesEveryColourTheThemeGives)
{
    // A second device without a display supplies an untouched skin of the same type, the reference
    // for the colour that the theme leaves out.
    irr::IrrlichtDevice* plain = irr::createDevice(irr::video::EDT_NULL);
    irr::gui::IGUISkin* engineSkin =
        plain->getGUIEnvironment()->createSkin(irr::gui::EGST_WINDOWS_METALLIC);
    // Each entry gets a colour of its own, so two swapped entries would be noticed: index 0
    // becomes 0xff010203 and index 1 becomes 0xff020406. The condition i + 1 < kMenuColorCount
    // leaves the last entry unset.
    for (int i = 0; i + 1 < kMenuColorCount; ++i)
        theme.menuColors[i] = irr::video::SColor(0xff000000u + 0x010203u * (i + 1));
    // Comes after the theme is filled, since the colours are meant to be taken up while the menu
    // is built.
    build(800, 600);
    irr::gui::IGUISkin* skin = environment->getSkin();
    EXPECT_EQ(skin->getType(), irr::gui::EGST_WINDOWS_METALLIC);
    // The index doubles as the engine's colour number, so the theme's list has to keep the order
    // of the engine's enum.
    for (int i = 0; i + 1 < kMenuColorCount; ++i)
        EXPECT_EQ(skin->getColor(static_cast<irr::gui::EGUI_DEFAULT_COLOR>(i)),
                  *theme.menuColors[i])
            << irr::gui::GUISkinColorNames[i];
    EXPECT_EQ(skin->getColor(irr::gui::EGDC_ICON_HIGH_LIGHT),
              engineSkin->getColor(irr::gui::EGDC_ICON_HIGH_LIGHT));
    // Objects from the engine's create functions belong to the caller and are released with
    // drop(); the skin goes before the device it came from.
    engineSkin->drop();
    plain->drop();
}

// The large screen leaves plenty of room and the small one is the tight case. The lambda names the
// runs by size, such as 640x480, where the "x" keeps the name within the characters GoogleTest
// accepts.
INSTANTIATE_TEST_SUITE_P(Screens, MenuLayout,
                         ::testing::Values(irr::core::dimension2di(1280, 1024),
                                           irr::core::dimension2di(640, 480)),
                         [](const auto& info) {
                             return std::to_string(info.param.Width) + "x" +
                                    std::to_string(info.param.Height);
                         });

} // namespace
} // namespace fbz::test
