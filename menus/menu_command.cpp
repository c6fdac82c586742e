/*
 * Packs a command code into an Irrlicht user event, unpacks it again, and posts it by handing the
 * event to the sender's parent.
 */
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

irr::SEvent guiEvent(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type)
{
    irr::SEvent event;
    event.EventType = irr::EET_GUI_EVENT;
    event.GUIEvent.Caller = caller;
    event.GUIEvent.Element = nullptr;
    event.GUIEvent.EventType = type;
    return event;
}

// Only the event type is tested, not the code, so any other code sent as a user event comes
// through as a MenuCommand too. When the answer is false, `command` keeps its old value.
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
