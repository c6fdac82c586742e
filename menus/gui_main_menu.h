#pragma once
// The menu screen: one element over the whole screen holding the button panel, the Settings
// and Multiplayer windows and the four dialogs (server list, song chooser, controls, lobby).
// It shows and hides its windows, posts the Start, Quit and Save commands, and copies its
// controls into the settings on request. `menuActive` switches the main loop between the
// menu phase and the play phase.
#include "persistence/game_settings.h"
#include "platform/display/display_modes.h"

#include <irrlicht.h>

#include <memory>
#include <vector>

namespace fbz
{

namespace sound
{
class System;
}
struct Theme;
class GameLobby;
class GUICalibrationScreen;
enum class CalibrationPace;
class GUIControlsDialog;
class GUIDirOpenDialog;
class GUIResultsScreen;
class GUIServerList;
class MasterServerClient;
class ServerListRetrieval;

class GUIMainMenu : public irr::gui::IGUIElement
{
  public:
    GUIMainMenu(sound::System* soundSystem, const std::vector<DisplayMode>& videoModes,
                irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                GameSettings* settings, const Theme& theme, irr::video::ITexture* background);
    ~GUIMainMenu() override;

    bool OnEvent(const irr::SEvent& event) override;
    // Applies a finished server-list retrieval, then draws the children.
    void draw() override;

    // Copies the controls into the settings.
    void applyToSettings();
    // The song chooser of single play again, its song still selected and its best scores
    // as they are now: after the results of a song alone, or after quitting it.
    void reopenSongChooser();
    // Sets the controls from the settings (the reverse), raising no change events.
    void loadSettingsIntoMenu();

    GUIDirOpenDialog* songChooser() const { return songChooser_; }
    GameLobby* lobby() const { return lobby_; }
    GUIResultsScreen* resultsScreen() const { return resultsScreen_; }
    GUICalibrationScreen* calibrationScreen() const { return calibrationScreen_; }
    // How the menu phase paces its frames while the calibration screen is open.
    CalibrationPace calibrationPace() const;
    GUIServerList* serverList() const { return serverList_; }
    irr::gui::IGUIComboBox* modeBox() const { return modeBox_; }
    irr::gui::IGUIEditBox* ipEdit() const { return ipEdit_; }
    irr::gui::IGUIEditBox* portEdit() const { return portEdit_; }
    irr::gui::IGUIEditBox* playerNameEdit() const { return playerNameEdit_; }
    // The join password of the Multiplayer page (hosting and joining); not a setting.
    irr::gui::IGUIEditBox* passwordEdit() const { return passwordEdit_; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }

    GUIControlsDialog* controlsDialog() const { return controlsDialog_; }
    irr::gui::IGUIImage* background() const { return background_; }
    irr::gui::IGUIWindow* settingsWindow() const { return settingsWindow_; }
    irr::gui::IGUIWindow* multiplayerWindow() const { return multiplayerWindow_; }
    // Hands a finished server-list retrieval to the window; the menu's draw does it every
    // frame. True when one was applied.
    bool applyFinishedRetrieval();
    // Asks for the password of `server` (its address) after it refused the one given; "Join"
    // puts the answer into the password box and posts JoinWithPassword.
    void askForPassword(const std::wstring& server);
    // The open password question, or null.
    irr::gui::IGUIWindow* passwordPrompt() const { return passwordPrompt_; }

    bool menuActive = true;
    bool chooserForLobby = false;

  private:
    void installSkin(const Theme& theme);
    void buildButtonPanel(const Theme& theme);
    void buildSettingsWindow(const std::vector<DisplayMode>& videoModes);
    void buildMultiplayerWindow();
    void placeDialogs(sound::System* soundSystem, const Theme& theme,
                      irr::video::ITexture* background);
    irr::gui::IGUIStaticText* addLabel(const wchar_t* text, const irr::core::recti& rectangle,
                                       irr::gui::IGUIElement* parent);

    bool onButton(irr::s32 id);
    bool onStart();
    // After the results: a song alone goes back to the chooser, a match to its lobby.
    void continueFromResults();
    void openCalibration();
    // The results screen's suggestion: the audio delay changes by the median hit's offset.
    void adjustDelayFromResults();
    // Shows the delays in their spin boxes and saves them with the other settings.
    void storeDelays(std::int32_t audioDelayMs, std::int32_t videoDelayMs);
    void answerPasswordPrompt(bool join);
    void applyModeRule();
    void toggleSongChooser();
    void toggleServerList();
    void toggleMultiplayerWindow();
    void startServerListUpdate();
    bool passOn(const irr::SEvent& event);

    sound::System* soundSystem_ = nullptr;
    std::shared_ptr<MasterServerClient> masterClient_;
    std::unique_ptr<ServerListRetrieval> retrieval_;
    irr::gui::IGUIImage* background_ = nullptr;
    GameSettings* settings_ = nullptr;
    GUIDirOpenDialog* songChooser_ = nullptr;
    GUIControlsDialog* controlsDialog_ = nullptr;
    GameLobby* lobby_ = nullptr;
    GUIResultsScreen* resultsScreen_ = nullptr;
    GUICalibrationScreen* calibrationScreen_ = nullptr;
    GUIServerList* serverList_ = nullptr;
    irr::gui::IGUITab* buttonPanel_ = nullptr;
    irr::gui::IGUIButton* singleplayerButton_ = nullptr;
    irr::gui::IGUIButton* settingsButton_ = nullptr;
    irr::gui::IGUIButton* quitButton_ = nullptr;
    irr::gui::IGUIButton* multiplayerButton_ = nullptr;
    irr::gui::IGUIWindow* settingsWindow_ = nullptr;
    irr::gui::IGUIWindow* multiplayerWindow_ = nullptr;
    irr::gui::IGUIWindow* passwordPrompt_ = nullptr;
    irr::gui::IGUICheckBox* fullscreenBox_ = nullptr;
    irr::gui::IGUICheckBox* leftHandedBox_ = nullptr;
    irr::gui::IGUICheckBox* lanBox_ = nullptr;
    irr::gui::IGUIComboBox* resolutionBox_ = nullptr;
    irr::gui::IGUIComboBox* showPlayer2Box_ = nullptr;
    irr::gui::IGUISpinBox* volumeSpin_ = nullptr;
    irr::gui::IGUISpinBox* maxPlayersSpin_ = nullptr;
    irr::gui::IGUISpinBox* neckSpeedSpin_ = nullptr;
    irr::gui::IGUISpinBox* audioDelaySpin_ = nullptr;
    irr::gui::IGUISpinBox* videoDelaySpin_ = nullptr;
    irr::gui::IGUIComboBox* modeBox_ = nullptr;
    irr::gui::IGUIEditBox* ipEdit_ = nullptr;
    irr::gui::IGUIEditBox* portEdit_ = nullptr;
    irr::gui::IGUIEditBox* serverNameEdit_ = nullptr;
    irr::gui::IGUIEditBox* playerNameEdit_ = nullptr;
    irr::gui::IGUIEditBox* passwordEdit_ = nullptr;
    irr::gui::IGUIButton* startButton_ = nullptr;
};

} // namespace fbz
