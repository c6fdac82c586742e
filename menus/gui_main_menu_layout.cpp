// The main menu's construction: background, skin and font, the button panel, the Settings
// and Multiplayer windows and the four dialogs. The order of creation is the drawing order.
#include "menus/gui_main_menu.h"

#include "gameplay/theme.h"
#include "menus/game_lobby.h"
#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_results_screen.h"
#include "menus/gui_server_list.h"
#include "menus/menu_ids.h"
#include "menus/server_list_retrieval.h"
#include "net/master_server_client.h"
#include "net/protocol.h"

#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

const wchar_t* const kGuiFont = L"data/guifont.xml";
static_assert(irr::gui::EGDC_ICON_HIGH_LIGHT + 1 == kMenuColorCount,
              "the theme's menu colours are the engine's first skin colours");

std::wstring modeText(const DisplayMode& mode)
{
    return std::to_wstring(mode.width) + L"x" + std::to_wstring(mode.height) + L":" +
           std::to_wstring(mode.depth);
}

irr::gui::IGUISpinBox* addSpin(irr::gui::IGUIEnvironment* environment, const recti& rectangle,
                               irr::gui::IGUIElement* parent, irr::s32 decimals, irr::f32 low,
                               irr::f32 high, irr::f32 step, irr::f32 value)
{
    irr::gui::IGUISpinBox* spin = environment->addSpinBox(L"1", rectangle, true, parent, -1);
    spin->setDecimalPlaces(decimals);
    spin->setRange(low, high);
    spin->setStepSize(step);
    spin->setValue(value);
    return spin;
}

irr::gui::IGUIEditBox* addEdit(irr::gui::IGUIEnvironment* environment, const recti& rectangle,
                               irr::gui::IGUIElement* parent, irr::u32 limit,
                               const wchar_t* tooltip = nullptr)
{
    irr::gui::IGUIEditBox* edit = environment->addEditBox(L"", rectangle, true, parent, -1);
    edit->setMax(limit);
    if (tooltip != nullptr)
        edit->setToolTipText(tooltip);
    return edit;
}

} // namespace

GUIMainMenu::GUIMainMenu(sound::System* soundSystem, const std::vector<DisplayMode>& videoModes,
                         irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                         GameSettings* settings, const Theme& theme,
                         irr::video::ITexture* backgroundTexture)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                  recti(0, 0, parent->getAbsolutePosition().getWidth(),
                        parent->getAbsolutePosition().getHeight())),
      soundSystem_(soundSystem), settings_(settings)
{
    // Only the server-list retrieval uses the client; it shares it with its thread.
    masterClient_ = std::make_shared<MasterServerClient>(settings->masterServer);
    retrieval_ = std::make_unique<ServerListRetrieval>(masterClient_);

    background_ = environment->addImage(
        recti(0, 0, AbsoluteRect.getWidth(), AbsoluteRect.getHeight()), this, menu_id::kBackground);
    background_->setScaleImage(true);
    background_->setImage(backgroundTexture);

    installSkin(theme);
    buildButtonPanel(theme);
    buildSettingsWindow(videoModes);
    serverList_ = new GUIServerList(environment, this);
    const irr::s32 w = AbsoluteRect.getWidth();
    const irr::s32 h = AbsoluteRect.getHeight();
    serverList_->setRelativePosition(recti(w / 2 - 200, h / 2 - 150, w / 2 + 200, h / 2 + 150));
    buildMultiplayerWindow();
    placeDialogs(soundSystem, theme, backgroundTexture);
}

GUIMainMenu::~GUIMainMenu()
{
    serverList_->drop();
    songChooser_->drop();
    controlsDialog_->drop();
    lobby_->drop();
    resultsScreen_->drop();
}

void GUIMainMenu::installSkin(const Theme& theme)
{
    irr::gui::IGUISkin* skin = Environment->createSkin(irr::gui::EGST_WINDOWS_METALLIC);
    // The theme's menu colours are the engine's first skin colours, in the engine's order;
    // one the theme lacks keeps the skin's own.
    for (int i = 0; i < kMenuColorCount; ++i) {
        if (theme.menuColors[i])
            skin->setColor(static_cast<irr::gui::EGUI_DEFAULT_COLOR>(i), *theme.menuColors[i]);
    }
    // The engine's skin has colours beyond the theme's: the fields of edit boxes, check boxes
    // and lists, and greyed window symbols. They follow the theme's window colours, so typed
    // text (in the button-text colour) stays readable on them.
    const auto& c = theme.menuColors;
    if (c[irr::gui::EGDC_WINDOW])
        skin->setColor(irr::gui::EGDC_EDITABLE, *c[irr::gui::EGDC_WINDOW]);
    if (c[irr::gui::EGDC_WINDOW])
        skin->setColor(irr::gui::EGDC_GRAY_EDITABLE, *c[irr::gui::EGDC_WINDOW]);
    if (c[irr::gui::EGDC_3D_LIGHT])
        skin->setColor(irr::gui::EGDC_FOCUSED_EDITABLE, *c[irr::gui::EGDC_3D_LIGHT]);
    if (c[irr::gui::EGDC_GRAY_TEXT])
        skin->setColor(irr::gui::EGDC_GRAY_WINDOW_SYMBOL, *c[irr::gui::EGDC_GRAY_TEXT]);
    Environment->setSkin(skin);
    skin->drop();
    irr::gui::IGUIFont* font = Environment->getFont(kGuiFont);
    if (font != nullptr)
        skin->setFont(font, irr::gui::EGDF_DEFAULT);
}

void GUIMainMenu::buildButtonPanel(const Theme& theme)
{
    buttonPanel_ = Environment->addTab(recti(5, 5, 155, 125), this, -1);
    buttonPanel_->setDrawBackground(true);
    buttonPanel_->setBackgroundColor(theme.menuColors[irr::gui::EGDC_3D_FACE].value_or(
        Environment->getSkin()->getColor(irr::gui::EGDC_3D_FACE)));
    singleplayerButton_ = Environment->addButton(recti(5, 5, 145, 25), buttonPanel_,
                                                 menu_id::kSingleplayer, L"Singleplayer");
    multiplayerButton_ = Environment->addButton(recti(5, 35, 145, 55), buttonPanel_,
                                                menu_id::kMultiplayer, L"Multiplayer");
    settingsButton_ = Environment->addButton(recti(5, 65, 145, 85), buttonPanel_,
                                             menu_id::kSettings, L"Settings");
    quitButton_ =
        Environment->addButton(recti(5, 95, 145, 115), buttonPanel_, menu_id::kQuit, L"Quit");
}

irr::gui::IGUIStaticText* GUIMainMenu::addLabel(const wchar_t* text, const recti& rectangle,
                                                irr::gui::IGUIElement* parent)
{
    irr::gui::IGUIStaticText* label =
        Environment->addStaticText(text, rectangle, false, true, parent, -1, false);
    // Some label rectangles are lower than a line of the menu font: the text may reach below
    // its rectangle rather than be cut.
    label->setTextRestrainedInside(false);
    return label;
}

void GUIMainMenu::buildSettingsWindow(const std::vector<DisplayMode>& videoModes)
{
    irr::gui::IGUIWindow* window = Environment->addWindow(
        recti(160, 10, 400, 280), false, L"Settings", this, menu_id::kSettingsWindow);
    window->getCloseButton()->setVisible(false);
    window->setVisible(false);
    settingsWindow_ = window;

    addLabel(L"Fullscreen: ", recti(10, 30, 100, 50), window);
    fullscreenBox_ =
        Environment->addCheckBox(false, recti(110, 25, 130, 45), window, menu_id::kFullscreen);
    addLabel(L"Resolution: ", recti(10, 50, 100, 60), window);
    resolutionBox_ =
        Environment->addComboBox(recti(110, 48, 230, 63), window, menu_id::kResolution);
    // The same list as the window's: a stored index means the same mode in both.
    for (const DisplayMode& mode : selectableModes(videoModes))
        resolutionBox_->addItem(modeText(mode).c_str());
    addLabel(L"Volume: ", recti(10, 70, 100, 80), window);
    volumeSpin_ = addSpin(Environment, recti(110, 68, 160, 83), window, 2, 0.0f, 1.0f, 0.01f, 1.0f);
    addLabel(L"Name: ", recti(10, 90, 100, 100), window);
    playerNameEdit_ = addEdit(Environment, recti(110, 88, 230, 103), window, kNameSize - 1);
    addLabel(L"Left-handed: ", recti(10, 110, 100, 130), window);
    leftHandedBox_ =
        Environment->addCheckBox(false, recti(110, 105, 130, 125), window, menu_id::kLeftHanded);
    addLabel(L"Show Player 2: ", recti(10, 130, 120, 150), window);
    showPlayer2Box_ =
        Environment->addComboBox(recti(110, 128, 230, 143), window, menu_id::kShowPlayer2);
    showPlayer2Box_->addItem(L"Disabled");
    showPlayer2Box_->addItem(L"Splitscreen");
    showPlayer2Box_->addItem(L"PiP");
    addLabel(L"Neck Speed: ", recti(10, 150, 100, 160), window);
    neckSpeedSpin_ =
        addSpin(Environment, recti(110, 148, 165, 163), window, 2, 1.0f, 100.0f, 0.01f, 1.0f);
    const irr::f32 lowestDelay = static_cast<irr::f32>(kMinTimingDelayMs);
    const irr::f32 highestDelay = static_cast<irr::f32>(kMaxTimingDelayMs);
    addLabel(L"Audio delay: ", recti(10, 170, 100, 180), window);
    audioDelaySpin_ = addSpin(Environment, recti(110, 168, 165, 183), window, 0, lowestDelay,
                              highestDelay, 1.0f, 0.0f);
    audioDelaySpin_->setToolTipText(
        L"Milliseconds your sound reaches you late: raise it when you must strum early to hit");
    addLabel(L"ms", recti(170, 170, 200, 180), window);
    addLabel(L"Video delay: ", recti(10, 190, 100, 200), window);
    videoDelaySpin_ = addSpin(Environment, recti(110, 188, 165, 203), window, 0, lowestDelay,
                              highestDelay, 1.0f, 0.0f);
    videoDelaySpin_->setToolTipText(
        L"Milliseconds your screen shows a picture late: the notes are drawn that much ahead");
    addLabel(L"ms", recti(170, 190, 200, 200), window);
    Environment->addButton(recti(10, 210, 150, 230), window, menu_id::kChangeControls,
                           L"Change controls", L"Change controls");
    Environment->addButton(recti(10, 240, 150, 260), window, menu_id::kSaveSettings,
                           L"Save settings", L"Save settings");
}

void GUIMainMenu::buildMultiplayerWindow()
{
    const irr::s32 h = AbsoluteRect.getHeight();
    irr::gui::IGUIWindow* window = Environment->addWindow(
        recti(10, h - 175, 280, h - 20), false, L"Multiplayer", this, menu_id::kMultiplayerWindow);
    window->getCloseButton()->setVisible(false);
    window->setVisible(false);
    multiplayerWindow_ = window;

    addLabel(L"Mode: ", recti(10, 30, 70, 50), window);
    modeBox_ = Environment->addComboBox(recti(60, 25, 195, 45), window, menu_id::kMode);
    modeBox_->addItem(L"Host Game");
    modeBox_->addItem(L"Connect to Server");
    modeBox_->setToolTipText(L"If you host a game you have to set the port only. If you connect "
                             L"to a server you have to enter its IP and Port");
    addLabel(L"LAN: ", recti(205, 30, 245, 50), window);
    lanBox_ = Environment->addCheckBox(true, recti(240, 25, 260, 45), window, menu_id::kLan, L"");
    lanBox_->setToolTipText(L"Check this, if you don't want your server to be listed on the "
                            L"internet server list");
    startButton_ =
        Environment->addButton(recti(190, 130, 260, 150), window, menu_id::kStart, L"Start",
                               L"Click here if you want to connect to a server or host a game");
    addLabel(L"IP: ", recti(10, 55, 40, 65), window);
    ipEdit_ = addEdit(Environment, recti(40, 50, 155, 70), window, kAddressSize - 1,
                      L"Enter an IP here if you want to connect to a server");
    addLabel(L"Port: ", recti(160, 55, 235, 65), window);
    portEdit_ = addEdit(Environment, recti(200, 50, 260, 70), window, 5,
                        L"Enter the Port of the Server here. Both the server and the client need "
                        L"to enter the same number\nIf you are hosting a server make sure this "
                        L"port is not blocked by your firewall/router");
    addLabel(L"Name: ", recti(10, 80, 70, 100), window);
    serverNameEdit_ = addEdit(Environment, recti(60, 75, 260, 95), window, kNameSize - 1,
                              L"If you want your server to be listed in the serverlist, you can "
                              L"enter a custom name here");
    addLabel(L"Max Players: ", recti(10, 130, 100, 145), window);
    maxPlayersSpin_ =
        addSpin(Environment, recti(100, 125, 140, 145), window, 0, 1.0f, 63.0f, 1.0f, 4.0f);
    // Shown as stars and never saved: it lives only in this box while the game runs.
    addLabel(L"Password: ", recti(10, 105, 80, 120), window);
    passwordEdit_ = addEdit(Environment, recti(80, 100, 260, 120), window, kPasswordFieldSize,
                            L"If you host a game, players must enter this password to join; "
                            L"leave it empty for a game anyone may join. If you connect to a "
                            L"server, enter its password here. It is never saved");
    passwordEdit_->setPasswordBox(true);
}

void GUIMainMenu::placeDialogs(sound::System* soundSystem, const Theme& theme,
                               irr::video::ITexture* background)
{
    const irr::s32 w = AbsoluteRect.getWidth();
    const irr::s32 h = AbsoluteRect.getHeight();
    songChooser_ = new GUIDirOpenDialog(Environment, this, soundSystem);
    songChooser_->setRelativePosition(recti(w - 340, 10, w - 10, h - 20));
    songChooser_->setVisible(false);

    controlsDialog_ = new GUIControlsDialog(Environment, this);
    controlsDialog_->setRelativePosition(recti(w - 450, 10, w - 285, 230));
    controlsDialog_->setSettings(settings_);
    controlsDialog_->setVisible(false);

    lobby_ = new GameLobby(Environment, this);
    lobby_->setVisible(false);

    // Over everything, the lobby included.
    ResultsLook look;
    if (!theme.noteSets.empty()) {
        look.hit = firstSetColor(theme.noteSets, 0);
        look.miss = firstSetColor(theme.noteSets, 1);
    }
    look.highlight = theme.menuColors[irr::gui::EGDC_HIGH_LIGHT].value_or(look.highlight);
    look.background = background;
    resultsScreen_ = new GUIResultsScreen(Environment, this, settings_, look);
}

} // namespace fbz
