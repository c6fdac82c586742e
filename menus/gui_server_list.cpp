#include "menus/gui_server_list.h"

// Placeholder until the server list lands.
namespace fbz
{

GUIServerList::GUIServerList(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, 0,
                            irr::core::recti(0, 0, 350, 250))
{
    setVisible(false);
}
GUIServerList::~GUIServerList() = default;
bool GUIServerList::OnEvent(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}
void GUIServerList::draw()
{
    drawDialogFrame(*this, Environment);
}
void GUIServerList::addServerRow(const char*, const char*, const char*, const char*, const char*) {}
std::string GUIServerList::selectedAddress() const
{
    return {};
}

} // namespace fbz
