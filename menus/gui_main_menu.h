#pragma once
// The menu screen: one element over the whole screen holding the button panel, the Settings
// and Multiplayer windows and the four dialogs (server list, song chooser, controls, lobby).
// It shows and hides its windows, posts the Start, Quit and Save commands, and copies its
// controls into the settings on request. `menuActive` switches the main loop between the
// menu phase and the play phase.
#include "persistence/game_settings.h"
#include "platform/display/display_modes.h"

#include <irrlicht.h>

#include <vector>

namespace fbz
{

namespace sound
{
class System;
}
struct Theme;
class GameLobby;
class GUIDirOpenDialog;
class GUIServerList;

class GUIMainMenu : public irr::gui::IGUIElement
{
  public:
    GUIMainMenu(sound::System* soundSystem, const std::vector<DisplayMode>& videoModes,
                irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                GameSettings* settings, const Theme& theme, irr::video::ITexture* background);
    ~GUIMainMenu() override;

    bool OnEvent(const irr::SEvent& event) override;
    void draw() override;

    // Copies the controls into the settings.
    void applyToSettings();
    // Sets the controls from the settings (the reverse), raising no change events.
    void loadSettingsIntoMenu();

    GUIDirOpenDialog* songChooser() const { return songChooser_; }
    GameLobby* lobby() const { return lobby_; }
    GUIServerList* serverList() const { return serverList_; }
    irr::gui::IGUIComboBox* modeBox() const { return modeBox_; }
    irr::gui::IGUIEditBox* ipEdit() const { return ipEdit_; }
    irr::gui::IGUIEditBox* portEdit() const { return portEdit_; }
    irr::gui::IGUIEditBox* playerNameEdit() const { return playerNameEdit_; }
    irr::gui::IGUIButton* startButton() const { return startButton_; }

    bool menuActive = true;
    bool chooserForLobby = false;

  private:
    GUIDirOpenDialog* songChooser_ = nullptr;
    GameLobby* lobby_ = nullptr;
    GUIServerList* serverList_ = nullptr;
    irr::gui::IGUIComboBox* modeBox_ = nullptr;
    irr::gui::IGUIEditBox* ipEdit_ = nullptr;
    irr::gui::IGUIEditBox* portEdit_ = nullptr;
    irr::gui::IGUIEditBox* playerNameEdit_ = nullptr;
    irr::gui::IGUIButton* startButton_ = nullptr;
};

} // namespace fbz
