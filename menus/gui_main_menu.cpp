// The main menu's event handling, the copying of its controls into the settings and back,
// and the hand-over of finished server-list retrievals.
#include "menus/gui_main_menu.h"

#include "menus/game_lobby.h"
#include "menus/gui_calibration_screen.h"
#include "menus/gui_controls_dialog.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_results_screen.h"
#include "menus/gui_server_list.h"
#include "menus/menu_command.h"
#include "menus/menu_ids.h"
#include "menus/password_prompt.h"
#include "menus/server_list_retrieval.h"
#include "net/master_server_client.h"
#include "persistence/code_page_text.h"
#include "platform/log/log_sink.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <optional>
#include <string>

namespace fbz
{
namespace
{

constexpr irr::s32 kHostGame = 0; // mode box index; any other index connects to a server
constexpr unsigned long kLowestPort = 1;
constexpr unsigned long kHighestPort = 65535;

const wchar_t* const kRestartNotice = L"Program must be restarted for the changes to take effect";
// Both texts keep the two blanks after "Make"; they differ only in "nobody"/"noone".
const wchar_t* const kHostPortError =
    L"Please enter a valid port (a number between 1-65535). Make  sure the port you are using "
    L"is not blocked by your firewall or router. Otherwise your server will appear in the "
    L"server list but nobody will be able to connect to it.";
const wchar_t* const kJoinPortError =
    L"Please enter a valid port (a number between 1-65535). Make  sure the port you are using "
    L"is not blocked by your firewall or router. Otherwise your server will appear in the "
    L"server list but noone will be able to connect to it.";

// Focusing these never changes the stacking of the menu's windows.
bool staysInPlaceOnFocus(irr::s32 id)
{
    switch (id) {
    case menu_id::kSingleplayer:
    case menu_id::kSettings:
    case menu_id::kAdvanced:
    case menu_id::kQuit:
    case menu_id::kMultiplayer:
    case menu_id::kBackground:
        return true;
    default:
        return false;
    }
}

// An unsigned decimal number up to the first non-digit; 0 for an empty or non-numeric text.
// Values that outgrow the port range stop growing, so they stay outside it.
unsigned long portFromText(const wchar_t* text)
{
    unsigned long value = 0;
    for (const wchar_t* at = text; at != nullptr && *at >= L'0' && *at <= L'9'; ++at)
        value = std::min(value * 10 + static_cast<unsigned long>(*at - L'0'), kHighestPort + 1);
    return value;
}

// A signed decimal number up to the first non-digit, 0 without leading digits.
long signedFromText(const wchar_t* text)
{
    return text != nullptr ? std::wcstol(text, nullptr, 10) : 0;
}

// A delay spin box's value in whole milliseconds, within the delays' range.
std::int32_t delayOf(const irr::gui::IGUISpinBox& spin)
{
    return clampTimingDelay(static_cast<std::int32_t>(std::lround(spin.getValue())));
}

// index, or the nearest end of a list of `count` items (nothing to select in an empty one).
irr::s32 nearestItem(irr::s32 index, irr::u32 count)
{
    if (count == 0)
        return -1;
    return std::clamp(index, 0, static_cast<irr::s32>(count) - 1);
}

} // namespace

bool GUIMainMenu::OnEvent(const irr::SEvent& event)
{
    // The bare "test" line is no leftover: it is the output's one sign that the joystick's
    // events reach the menu, which is how a player checks a pad that does nothing.
    if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT)
        consoleLog().write(LogStream::Output, "test");
    if (event.EventType != irr::EET_GUI_EVENT || event.GUIEvent.Caller == nullptr)
        return passOn(event);

    const irr::gui::EGUI_EVENT_TYPE type = event.GUIEvent.EventType;
    irr::gui::IGUIElement* caller = event.GUIEvent.Caller;
    const irr::s32 id = caller->getID();
    // Windows and dialogs rise when focused; the main buttons and the background never do.
    if (type == irr::gui::EGET_ELEMENT_FOCUSED && !staysInPlaceOnFocus(id))
        bringToFront(caller);
    if ((type == irr::gui::EGET_CHECKBOX_CHANGED && id == menu_id::kFullscreen) ||
        (type == irr::gui::EGET_COMBO_BOX_CHANGED && id == menu_id::kResolution))
        Environment->addMessageBox(L"Info", kRestartNotice, true, irr::gui::EMBF_OK);
    if (type == irr::gui::EGET_COMBO_BOX_CHANGED && id == menu_id::kMode)
        applyModeRule();
    if (type == irr::gui::EGET_BUTTON_CLICKED && onButton(id))
        return true;
    if (type == irr::gui::EGET_EDITBOX_ENTER && id == menu_id::kPasswordPromptBox) {
        answerPasswordPrompt(true);
        return true;
    }
    // Everything not answered here reaches the menus' event receiver.
    return passOn(event);
}

bool GUIMainMenu::onButton(irr::s32 id)
{
    switch (id) {
    case menu_id::kChangeControls:
        controlsDialog_->setVisible(true);
        bringToFront(controlsDialog_);
        return true;
    case menu_id::kStart:
        return onStart();
    case menu_id::kSaveSettings:
        applyToSettings();
        postMenuCommand(*this, MenuCommand::SaveSettings);
        return true;
    case menu_id::kSingleplayer:
        toggleSongChooser();
        return false;
    case menu_id::kSettings:
        settingsWindow_->setVisible(!settingsWindow_->isVisible());
        bringToFront(settingsWindow_);
        return false;
    case menu_id::kAdvanced:
        toggleMultiplayerWindow();
        return false;
    case menu_id::kQuit:
        postMenuCommand(*this, MenuCommand::QuitGame);
        return true;
    case menu_id::kUpdate:
        startServerListUpdate();
        return false;
    case menu_id::kMultiplayer:
        toggleServerList();
        return false;
    case kResultsContinueId:
        continueFromResults();
        return true;
    case kResultsAdjustDelayId:
        adjustDelayFromResults();
        return true;
    case menu_id::kCalibrate:
        openCalibration();
        return true;
    case kCalibrationApplyId:
        storeDelays(calibrationScreen_->audioDelayMs(), calibrationScreen_->videoDelayMs());
        return true;
    case menu_id::kPasswordJoin:
    case menu_id::kPasswordCancel:
        answerPasswordPrompt(id == menu_id::kPasswordJoin);
        return true;
    default:
        return false;
    }
}

void GUIMainMenu::askForPassword(const std::wstring& server)
{
    if (passwordPrompt_ == nullptr)
        passwordPrompt_ = openPasswordPrompt(Environment, this, server);
}

// The answer goes into the Multiplayer page's password box, which the join reads; the
// question closes either way.
void GUIMainMenu::answerPasswordPrompt(bool join)
{
    if (passwordPrompt_ == nullptr)
        return;
    if (join)
        passwordEdit_->setText(promptPasswordBox(*passwordPrompt_)->getText());
    passwordPrompt_->remove();
    passwordPrompt_ = nullptr;
    if (join)
        postMenuCommand(*this, MenuCommand::JoinWithPassword);
}

// True when the press was refused (answered here); false after a valid press, whose click
// then goes on to the parent like every other.
bool GUIMainMenu::onStart()
{
    const bool hosting = modeBox_->getSelected() == kHostGame;
    const unsigned long port = portFromText(portEdit_->getText());
    if (port < kLowestPort || port > kHighestPort) {
        Environment->addMessageBox(L"Error", hosting ? kHostPortError : kJoinPortError, true,
                                   irr::gui::EMBF_OK);
        return true;
    }
    modeBox_->setEnabled(false);
    startButton_->setEnabled(false);
    postMenuCommand(*this, hosting ? MenuCommand::HostGame : MenuCommand::JoinServer);
    return false;
}

void GUIMainMenu::continueFromResults()
{
    resultsScreen_->setVisible(false);
    const SongResults* results = resultsScreen_->results();
    if (results != nullptr && results->inMatch)
        return;
    reopenSongChooser();
}

void GUIMainMenu::reopenSongChooser()
{
    songChooser_->refreshSongInfo();
    songChooser_->setVisible(false);
    toggleSongChooser();
}

// The screen starts from the delays the Settings page shows, saved or not.
void GUIMainMenu::openCalibration()
{
    songChooser_->stopPreview();
    GameSettings shown = *settings_;
    shown.audioDelayMs = delayOf(*audioDelaySpin_);
    shown.videoDelayMs = delayOf(*videoDelaySpin_);
    calibrationScreen_->open(shown);
}

void GUIMainMenu::adjustDelayFromResults()
{
    const std::optional<std::int32_t> change = resultsScreen_->suggestedDelayChange();
    if (!change)
        return;
    const std::int32_t delay = clampTimingDelay(delayOf(*audioDelaySpin_) + *change);
    storeDelays(delay, delayOf(*videoDelaySpin_));
    resultsScreen_->showDelayApplied(delay);
}

void GUIMainMenu::storeDelays(std::int32_t audioDelayMs, std::int32_t videoDelayMs)
{
    audioDelaySpin_->setValue(static_cast<irr::f32>(clampTimingDelay(audioDelayMs)));
    videoDelaySpin_->setValue(static_cast<irr::f32>(clampTimingDelay(videoDelayMs)));
    applyToSettings();
    postMenuCommand(*this, MenuCommand::SaveSettings);
}

CalibrationPace GUIMainMenu::calibrationPace() const
{
    return calibrationScreen_->pace();
}

void GUIMainMenu::applyModeRule()
{
    const bool connecting = modeBox_->getSelected() != kHostGame;
    ipEdit_->setEnabled(connecting);
    serverNameEdit_->setEnabled(!connecting);
    lanBox_->setEnabled(!connecting);
}

void GUIMainMenu::toggleSongChooser()
{
    songChooser_->setVisible(!songChooser_->isVisible());
    if (songChooser_->isVisible()) {
        serverList_->setVisible(false);
        multiplayerWindow_->setVisible(false);
        chooserForLobby = false;
    }
    bringToFront(songChooser_);
}

void GUIMainMenu::toggleServerList()
{
    serverList_->setVisible(!serverList_->isVisible());
    if (serverList_->isVisible()) {
        songChooser_->setVisible(false);
        chooserForLobby = true;
    }
    bringToFront(serverList_);
}

void GUIMainMenu::toggleMultiplayerWindow()
{
    multiplayerWindow_->setVisible(!multiplayerWindow_->isVisible());
    if (multiplayerWindow_->isVisible()) {
        songChooser_->setVisible(false);
        chooserForLobby = true;
    }
    bringToFront(multiplayerWindow_);
}

void GUIMainMenu::startServerListUpdate()
{
    // The button is disabled until the outcome is applied, so at most one retrieval runs.
    if (retrieval_->running())
        return;
    serverList_->showUpdating();
    retrieval_->start();
}

bool GUIMainMenu::applyFinishedRetrieval()
{
    std::optional<ServerListOutcome> outcome = retrieval_->take();
    if (!outcome)
        return false;
    serverList_->showOutcome(*outcome);
    return true;
}

void GUIMainMenu::draw()
{
    if (!isVisible())
        return;
    applyFinishedRetrieval();
    IGUIElement::draw();
}

bool GUIMainMenu::passOn(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}

void GUIMainMenu::applyToSettings()
{
    GameSettings& s = *settings_;
    if (songChooser_->hasChosenDirectory()) {
        const irr::io::path& directory = songChooser_->getDirectoryName();
        copyToField(directory.c_str(), s.songDirectory, sizeof(s.songDirectory));
        const irr::s32 cut = directory.findLast('/');
        const irr::io::path parent = cut >= 0 ? directory.subString(0, cut) : directory;
        copyToField(parent.c_str(), s.songsDirectory, sizeof(s.songsDirectory));
    }
    controlsDialog_->storeBindings();
    s.speedMultiplier = neckSpeedSpin_->getValue();
    s.audioDelayMs = delayOf(*audioDelaySpin_);
    s.videoDelayMs = delayOf(*videoDelaySpin_);
    s.volume = volumeSpin_->getValue();
    s.fullscreen = fullscreenBox_->isChecked();
    s.leftHanded = leftHandedBox_->isChecked();
    // Without a selection (a stored index the display does not have, or no mode at all) the
    // stored index stands: start-up then opens its 640x480 window again.
    if (resolutionBox_->getSelected() >= 0)
        s.videoMode = resolutionBox_->getSelected();
    s.showPlayer2 = showPlayer2Box_->getSelected();
    s.lanOnly = lanBox_->isChecked();
    toMultibyte(ipEdit_->getText(), s.serverAddress, sizeof(s.serverAddress));
    toMultibyte(serverNameEdit_->getText(), s.serverName, sizeof(s.serverName));
    toMultibyte(playerNameEdit_->getText(), s.playerName, sizeof(s.playerName));
    // Before the first choice the chooser has no difficulty; the last one stands.
    if (songChooser_->chosenDifficulty() >= 0)
        s.difficulty = songChooser_->chosenDifficulty();
    s.instrument = songChooser_->chosenInstrument();
    s.netMode = modeBox_->getSelected();
    s.port = static_cast<std::uint32_t>(signedFromText(portEdit_->getText()));
    s.maxPlayers = static_cast<std::int32_t>(maxPlayersSpin_->getValue());
}

void GUIMainMenu::loadSettingsIntoMenu()
{
    const GameSettings& s = *settings_;
    fullscreenBox_->setChecked(s.fullscreen);
    leftHandedBox_->setChecked(s.leftHanded);
    lanBox_->setChecked(s.lanOnly);
    // A stored mode the display does not have selects nothing (and is kept, see
    // applyToSettings); out-of-range layouts and modes select the nearest item, which for a
    // mode above 1 is "Connect to Server", as the game reads any non-zero mode.
    const bool modeListed =
        s.videoMode >= 0 && static_cast<irr::u32>(s.videoMode) < resolutionBox_->getItemCount();
    resolutionBox_->setSelected(modeListed ? s.videoMode : -1);
    showPlayer2Box_->setSelected(nearestItem(s.showPlayer2, showPlayer2Box_->getItemCount()));
    modeBox_->setSelected(nearestItem(s.netMode, modeBox_->getItemCount()));
    // The spin boxes keep their values inside their ranges.
    volumeSpin_->setValue(s.volume);
    neckSpeedSpin_->setValue(s.speedMultiplier);
    audioDelaySpin_->setValue(static_cast<irr::f32>(s.audioDelayMs));
    videoDelaySpin_->setValue(static_cast<irr::f32>(s.videoDelayMs));
    maxPlayersSpin_->setValue(static_cast<irr::f32>(s.maxPlayers));
    portEdit_->setText(std::to_wstring(s.port).c_str());
    playerNameEdit_->setText(toWide(s.playerName).c_str());
    serverNameEdit_->setText(toWide(s.serverName).c_str());
    ipEdit_->setText(toWide(s.serverAddress).c_str());
    controlsDialog_->setSettings(settings_);
}

} // namespace fbz
