#include "menus/gui_main_menu.h"

#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_server_list.h"

// Placeholder until the main menu lands: the dialogs exist, hidden, and nothing is shown.
namespace fbz
{

GUIMainMenu::GUIMainMenu(sound::System* soundSystem, const std::vector<DisplayMode>&,
                         irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent,
                         GameSettings*, const Theme&, irr::video::ITexture*)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                            parent->getAbsolutePosition())
{
    serverList_ = new GUIServerList(environment, this);
    songChooser_ = new GUIDirOpenDialog(environment, this, soundSystem);
    lobby_ = new GameLobby(environment, this);
}
GUIMainMenu::~GUIMainMenu()
{
    serverList_->drop();
    songChooser_->drop();
    lobby_->drop();
}
bool GUIMainMenu::OnEvent(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}
void GUIMainMenu::draw()
{
    IGUIElement::draw();
}
void GUIMainMenu::applyToSettings() {}
void GUIMainMenu::loadSettingsIntoMenu() {}

} // namespace fbz
