#pragma once
// The commands the menu windows post instead of acting on the game themselves. A command is
// a user event whose first datum is the code; it climbs the element tree to the GUI
// environment, which hands it to the menus' event receiver. The song play loop's tick codes
// travel on the same channel.
#include <irrlicht.h>

namespace fbz
{

enum class MenuCommand : irr::s32 {
    HostGame = 0,
    JoinServer = 1,
    LeaveLobby = 2,
    SendChat = 3,
    ToggleReady = 4,
    QuitGame = 5,
    SongChosen = 6,
    ShowSongChooser = 7,
    InstrumentChanged = 8,
    ModeChanged = 9,
    StartMatch = 10,
    SaveSettings = 13,
    JoinListedServer = 14,
    // The password question of a listed server was answered: join it again with the password.
    JoinWithPassword = 15,
};

// True for the code of a command above. The switch names every command, so the compiler
// warns when one is added without it; the main receiver checks the tick codes against it.
constexpr bool isMenuCommandCode(irr::s32 code)
{
    switch (static_cast<MenuCommand>(code)) {
    case MenuCommand::HostGame:
    case MenuCommand::JoinServer:
    case MenuCommand::LeaveLobby:
    case MenuCommand::SendChat:
    case MenuCommand::ToggleReady:
    case MenuCommand::QuitGame:
    case MenuCommand::SongChosen:
    case MenuCommand::ShowSongChooser:
    case MenuCommand::InstrumentChanged:
    case MenuCommand::ModeChanged:
    case MenuCommand::StartMatch:
    case MenuCommand::SaveSettings:
    case MenuCommand::JoinListedServer:
    case MenuCommand::JoinWithPassword:
        return true;
    }
    return false;
}

irr::SEvent menuCommandEvent(MenuCommand command);

// The GUI event `type` from `caller`, as a control raises it.
irr::SEvent guiEvent(irr::gui::IGUIElement* caller, irr::gui::EGUI_EVENT_TYPE type);

// The command carried by a user event, or false when the event is none.
bool readMenuCommand(const irr::SEvent& event, MenuCommand& command);

// Posts `command` from `poster` by handing it to the poster's parent; returns the parent's
// answer (false without a parent).
bool postMenuCommand(irr::gui::IGUIElement& poster, MenuCommand command);

} // namespace fbz
