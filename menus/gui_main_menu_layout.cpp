// The main menu's construction: background, skin and font, the button panel, the Settings
// and Multiplayer windows and the four dialogs. The order of creation is the drawing order.
#include "menus/gui_main_menu.h"

#include "menus/game_lobby.h"
#include "menus/gui_calibration_screen.h"
#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_results_screen.h"
#include "menus/gui_server_list.h"
#include "menus/main_menu_layout.h"
#include "menus/menu_ids.h"
#include "menus/server_list_retrieval.h"
#include "net/master_server_client.h"
#include "net/protocol.h"
#include "persistence/theme.h"

#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

// installSkin skips this font when getFont returns null, so the skin then keeps the font it was
// created with.
const wchar_t* const kGuiFont = L"data/guifont.xml";
// installSkin casts an index into the theme's colours straight to an engine colour. If the two
// lists stop being equally long, the build fails here instead of the menu being painted in shifted
// colours.
static_assert(irr::gui::EGDC_ICON_HIGH_LIGHT + 1 == kMenuColorCount,
              "the theme's menu colours are the engine's first skin colours");

// Width, height and colour depth in one entry: 1920, 1080 and 32 give "1920x1080:32".
std::wstring modeText(const DisplayMode& mode)
{
    return std::to_wstring(mode.width) + L"x" + std::to_wstring(mode.height) + L":" +
           std::to_wstring(mode.depth);
}

// The first text "1" is a placeholder that setValue replaces. The decimals come before the value
// because the box formats its number with them, and the range comes before it so that the value is
// set under its own limits. The parent owns the box; the returned pointer is valid as long as the
// parent keeps it.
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

// `limit` counts characters, and the engine reads 0 as no limit. Callers with a size constant for
// names or addresses pass one less than it, so the longest text that can be typed is still shorter
// than that size.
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

// The parent and the settings are dereferenced here, so neither may be null. The settings and the
// sound system are kept as plain pointers and must outlive the menu. The size is taken from the
// parent once, and the layouts below are computed from it.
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
    // Without scaling, the engine would draw the texture at its own size and not fill the screen.
    background_->setScaleImage(true);
    background_->setImage(backgroundTexture);

    // The skin has to be in place before the button panel, which reads a fallback colour from the
    // environment's current skin.
    installSkin(theme);
    buildButtonPanel(theme);
    buildSettingsWindow(videoModes);
    // An element made with `new` starts with a reference of its creator, and its parent takes a
    // second one. The menu keeps the first for this list and for the dialogs in placeDialogs, and
    // gives them back in the destructor.
    serverList_ = new GUIServerList(environment, this);
    serverList_->setRelativePosition(
        mainMenuLayout(AbsoluteRect.getWidth(), AbsoluteRect.getHeight()).serverList);
    buildMultiplayerWindow();
    placeDialogs(soundSystem, theme, backgroundTexture);
}

// Releases the creator's references; the base destructor then releases the ones the menu holds as
// parent. A further element made with `new` and kept like these needs its own drop here. The
// windows, buttons and boxes must not be dropped, because the environment's add functions have
// already given up their creating reference.
GUIMainMenu::~GUIMainMenu()
{
    serverList_->drop();
    songChooser_->drop();
    controlsDialog_->drop();
    lobby_->drop();
    resultsScreen_->drop();
    calibrationScreen_->drop();
}

// Starts from the engine's metallic skin and overrides single colours, so a theme with gaps still
// gives a complete skin. The skin is set on the environment and thus holds for its other elements
// too, not for the menu alone.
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
    // Each colour is tested by itself. A theme with a window colour but no 3D light colour
    // recolours the plain and the greyed fields, while a focused field keeps the skin's own
    // colour.
    if (c[irr::gui::EGDC_WINDOW])
        skin->setColor(irr::gui::EGDC_EDITABLE, *c[irr::gui::EGDC_WINDOW]);
    if (c[irr::gui::EGDC_WINDOW])
        skin->setColor(irr::gui::EGDC_GRAY_EDITABLE, *c[irr::gui::EGDC_WINDOW]);
    if (c[irr::gui::EGDC_3D_LIGHT])
        skin->setColor(irr::gui::EGDC_FOCUSED_EDITABLE, *c[irr::gui::EGDC_3D_LIGHT]);
    if (c[irr::gui::EGDC_GRAY_TEXT])
        skin->setColor(irr::gui::EGDC_GRAY_WINDOW_SYMBOL, *c[irr::gui::EGDC_GRAY_TEXT]);
    Environment->setSkin(skin);
    // createSkin hands over a reference and setSkin takes another. Dropping before setSkin would
    // free the skin; after it, the environment keeps the skin alive, which is why the pointer may
    // still be used for the font below.
    skin->drop();
    irr::gui::IGUIFont* font = Environment->getFont(kGuiFont);
    if (font != nullptr)
        skin->setFont(font, irr::gui::EGDF_DEFAULT);
}

void GUIMainMenu::buildButtonPanel(const Theme& theme)
{
    buttonPanel_ = Environment->addTab(kButtonPanel, this, -1);
    buttonPanel_->setDrawBackground(true);
    // A tab has its own background colour and draws none by default, so both are set by hand. The
    // skin's face colour fills in when the theme has none.
    buttonPanel_->setBackgroundColor(theme.menuColors[irr::gui::EGDC_3D_FACE].value_or(
        Environment->getSkin()->getColor(irr::gui::EGDC_3D_FACE)));
    // Button rectangles are relative to the panel, not to the screen. The ids tell the clicks
    // apart when they come up to the menu's OnEvent, so two buttons must not share one.
    singleplayerButton_ = Environment->addButton(kSingleplayerButton, buttonPanel_,
                                                 menu_id::kSingleplayer, L"Singleplayer");
    multiplayerButton_ = Environment->addButton(kMultiplayerButton, buttonPanel_,
                                                menu_id::kMultiplayer, L"Multiplayer");
    settingsButton_ =
        Environment->addButton(kSettingsButton, buttonPanel_, menu_id::kSettings, L"Settings");
    quitButton_ = Environment->addButton(kQuitButton, buttonPanel_, menu_id::kQuit, L"Quit");
}

// The label has no border and no filled ground, and wraps at the width of its rectangle. It
// belongs to `parent`, so callers may ignore the result.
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

// The controls get neutral starting values here; loadSettingsIntoMenu puts the stored ones in. The
// row rectangles are relative to the window.
void GUIMainMenu::buildSettingsWindow(const std::vector<DisplayMode>& videoModes)
{
    irr::gui::IGUIWindow* window =
        Environment->addWindow(kSettingsWindow, false, L"Settings", this, menu_id::kSettingsWindow);
    // The engine's close button removes a window from its parent, which would free it and leave
    // settingsWindow_ and the pointers to its controls dangling. The menu hides and shows the
    // window instead.
    window->getCloseButton()->setVisible(false);
    window->setVisible(false);
    settingsWindow_ = window;

    addLabel(L"Fullscreen: ", kFullscreenRow.label, window);
    fullscreenBox_ =
        Environment->addCheckBox(false, kFullscreenRow.field, window, menu_id::kFullscreen);
    addLabel(L"Resolution: ", kResolutionRow.label, window);
    resolutionBox_ = Environment->addComboBox(kResolutionRow.field, window, menu_id::kResolution);
    // The same list as the window's: a stored index means the same mode in both.
    for (const DisplayMode& mode : selectableModes(videoModes))
        resolutionBox_->addItem(modeText(mode).c_str());
    addLabel(L"Volume: ", kVolumeRow.label, window);
    // Two decimals go with the step of 0.01; with fewer, a single step would not show in the box.
    volumeSpin_ = addSpin(Environment, kVolumeRow.field, window, 2, 0.0f, 1.0f, 0.01f, 1.0f);
    addLabel(L"Name: ", kPlayerNameRow.label, window);
    playerNameEdit_ = addEdit(Environment, kPlayerNameRow.field, window, kNameSize - 1);
    addLabel(L"Left-handed: ", kLeftHandedRow.label, window);
    leftHandedBox_ =
        Environment->addCheckBox(false, kLeftHandedRow.field, window, menu_id::kLeftHanded);
    addLabel(L"Show Player 2: ", kShowPlayer2Row.label, window);
    showPlayer2Box_ =
        Environment->addComboBox(kShowPlayer2Row.field, window, menu_id::kShowPlayer2);
    // The box reports its choice by position: 0 is Disabled, 1 Splitscreen, 2 PiP. An entry put in
    // front of another shifts the meaning of those behind it.
    showPlayer2Box_->addItem(L"Disabled");
    showPlayer2Box_->addItem(L"Splitscreen");
    showPlayer2Box_->addItem(L"PiP");
    addLabel(L"Neck Speed: ", kNeckSpeedRow.label, window);
    neckSpeedSpin_ =
        addSpin(Environment, kNeckSpeedRow.field, window, 2, 1.0f, 100.0f, 0.01f, 1.0f);
    // Both delay boxes share these limits. The constants are cast because the engine's spin boxes
    // work in floats; no decimals and a step of 1 keep the shown delays whole.
    const irr::f32 lowestDelay = static_cast<irr::f32>(kMinTimingDelayMs);
    const irr::f32 highestDelay = static_cast<irr::f32>(kMaxTimingDelayMs);
    addLabel(L"Audio delay: ", kAudioDelayRow.label, window);
    audioDelaySpin_ = addSpin(Environment, kAudioDelayRow.field, window, 0, lowestDelay,
                              highestDelay, 1.0f, 0.0f);
    audioDelaySpin_->setToolTipText(
        L"Milliseconds your sound reaches you late: raise it when you must strum early to hit");
    addLabel(L"ms", kAudioDelayUnit, window);
    addLabel(L"Video delay: ", kVideoDelayRow.label, window);
    videoDelaySpin_ = addSpin(Environment, kVideoDelayRow.field, window, 0, lowestDelay,
                              highestDelay, 1.0f, 0.0f);
    videoDelaySpin_->setToolTipText(
        L"Milliseconds your screen shows a picture late: the notes are drawn that much ahead");
    addLabel(L"ms", kVideoDelayUnit, window);
    Environment->addButton(kChangeControlsButton, window, menu_id::kChangeControls,
                           L"Change controls", L"Change controls");
    Environment->addButton(kCalibrateButton, window, menu_id::kCalibrate, L"Calibrate",
                           L"Measure your audio and video delay with a click track");
    Environment->addButton(kSaveSettingsButton, window, menu_id::kSaveSettings, L"Save settings",
                           L"Save settings");
}

// Unlike the Settings window with its fixed rectangle, this one is placed by the layout for the
// current screen size.
void GUIMainMenu::buildMultiplayerWindow()
{
    const MainMenuLayout layout = mainMenuLayout(AbsoluteRect.getWidth(), AbsoluteRect.getHeight());
    irr::gui::IGUIWindow* window = Environment->addWindow(
        layout.multiplayerWindow, false, L"Multiplayer", this, menu_id::kMultiplayerWindow);
    // Hidden for the same reason as in the Settings window: closing would free what
    // multiplayerWindow_ points to.
    window->getCloseButton()->setVisible(false);
    window->setVisible(false);
    multiplayerWindow_ = window;

    addLabel(L"Mode: ", kModeRow.label, window);
    modeBox_ = Environment->addComboBox(kModeRow.field, window, menu_id::kMode);
    // Position 0 is hosting and 1 is connecting; code that reads the selected index depends on
    // this order.
    modeBox_->addItem(L"Host Game");
    modeBox_->addItem(L"Connect to Server");
    modeBox_->setToolTipText(L"If you host a game you have to set the port only. If you connect "
                             L"to a server you have to enter its IP and Port");
    addLabel(L"LAN: ", kLanRow.label, window);
    // Starts checked, so by its tooltip a server stays off the internet list until the player or
    // the loaded settings clear the box.
    lanBox_ = Environment->addCheckBox(true, kLanRow.field, window, menu_id::kLan, L"");
    lanBox_->setToolTipText(L"Check this, if you don't want your server to be listed on the "
                            L"internet server list");
    startButton_ =
        Environment->addButton(kMultiplayerStartButton, window, menu_id::kStart, L"Start",
                               L"Click here if you want to connect to a server or host a game");
    addLabel(L"IP: ", kIpRow.label, window);
    ipEdit_ = addEdit(Environment, kIpRow.field, window, kAddressSize - 1,
                      L"Enter an IP here if you want to connect to a server");
    addLabel(L"Port: ", kPortRow.label, window);
    // Five characters are enough for the highest port, 65535.
    portEdit_ = addEdit(Environment, kPortRow.field, window, 5,
                        L"Enter the Port of the Server here. Both the server and the client need "
                        L"to enter the same number\nIf you are hosting a server make sure this "
                        L"port is not blocked by your firewall/router");
    addLabel(L"Name: ", kServerNameRow.label, window);
    serverNameEdit_ = addEdit(Environment, kServerNameRow.field, window, kNameSize - 1,
                              L"If you want your server to be listed in the serverlist, you can "
                              L"enter a custom name here");
    addLabel(L"Max Players: ", kMaxPlayersRow.label, window);
    maxPlayersSpin_ =
        addSpin(Environment, kMaxPlayersRow.field, window, 0, 1.0f, 63.0f, 1.0f, 4.0f);
    // Shown as stars and never saved: it lives only in this box while the game runs.
    addLabel(L"Password: ", kPasswordRow.label, window);
    passwordEdit_ = addEdit(Environment, kPasswordRow.field, window, kPasswordFieldSize,
                            L"If you host a game, players must enter this password to join; "
                            L"leave it empty for a game anyone may join. If you connect to a "
                            L"server, enter its password here. It is never saved");
    // The stars change the display alone: getText still returns the characters typed.
    passwordEdit_->setPasswordBox(true);
}

// Creates the dialogs after the windows, so they start out above them, and in rising order: song
// chooser, controls, lobby, results, calibration. The two looks are put together here from the
// theme, so those screens need not know it.
void GUIMainMenu::placeDialogs(sound::System* soundSystem, const Theme& theme,
                               irr::video::ITexture* background)
{
    const MainMenuLayout layout = mainMenuLayout(AbsoluteRect.getWidth(), AbsoluteRect.getHeight());
    songChooser_ = new GUIDirOpenDialog(Environment, this, soundSystem);
    songChooser_->setRelativePosition(layout.songChooser);
    songChooser_->setVisible(false);

    controlsDialog_ = new GUIControlsDialog(Environment, this);
    controlsDialog_->setRelativePosition(layout.controlsDialog);
    // The dialog gets the same settings object as the menu, not a second set.
    controlsDialog_->setSettings(settings_);
    controlsDialog_->setVisible(false);

    lobby_ = new GameLobby(Environment, this);
    lobby_->setVisible(false);

    // Over everything, the lobby included.
    ResultsLook look;
    // Without note sets the look keeps its built-in colours, and firstSetColor is not called on an
    // empty list.
    if (!theme.noteSets.empty()) {
        look.hit = firstSetColor(theme.noteSets, 0);
        look.miss = firstSetColor(theme.noteSets, 1);
    }
    // The default is passed as its own fallback, so a theme without this colour leaves it
    // unchanged.
    look.highlight = theme.menuColors[irr::gui::EGDC_HIGH_LIGHT].value_or(look.highlight);
    look.background = background;
    resultsScreen_ = new GUIResultsScreen(Environment, this, settings_, look);

    // Takes its colours from the finished results look, so it must come after it: an answered
    // click looks like a hit and a missed one like a miss, theme or not.
    CalibrationLook calibrationLook;
    calibrationLook.answered = look.hit;
    calibrationLook.missed = look.miss;
    calibrationLook.highlight = look.highlight;
    calibrationLook.background = background;
    if (!theme.noteSets.empty())
        calibrationLook.flash = firstSetColor(theme.noteSets, 2);
    calibrationScreen_ =
        new GUICalibrationScreen(Environment, this, soundSystem, kClickTrackPath, calibrationLook);
}

} // namespace fbz
