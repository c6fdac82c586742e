#include "menus/menu_command.h"

namespace fbz
{

irr::SEvent menuCommandEvent(MenuCommand command)
{
    irr::SEvent event;
    event.EventType = irr::EET_USER_EVENT;
    event.UserEvent.UserData1 = static_cast<irr::s32>(command);
    event.UserEvent.UserData2 = 0;
    return event;
}

bool readMenuCommand(const irr::SEvent& event, MenuCommand& command)
{
    if (event.EventType != irr::EET_USER_EVENT)
        return false;
    command = static_cast<MenuCommand>(event.UserEvent.UserData1);
    return true;
}

bool postMenuCommand(irr::gui::IGUIElement& poster, MenuCommand command)
{
    irr::gui::IGUIElement* parent = poster.getParent();
    return parent != nullptr && parent->OnEvent(menuCommandEvent(command));
}

} // namespace fbz
