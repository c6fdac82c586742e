#include "shell/main_event_receiver.h"

#include "shell/game.h"
#include "shell/match_messages.h"

#include "gameplay/in_game_event_receiver.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/menu_command.h"
#include "platform/joystick/joystick_events.h"

namespace fbz
{

// The play loop's tick codes, the joystick reader's axis motions and the menu commands
// share the user event channel.
static_assert(!isMenuCommandCode(kSustainTick) && !isMenuCommandCode(kNetworkTick) &&
                  !isMenuCommandCode(kJoystickAxisMoved),
              "a tick or joystick code is no menu command's");

MainEventReceiver::MainEventReceiver(MatchState& match, GUIMainMenu& menu, Game& game)
    : match_(match), menu_(menu), game_(game)
{
}

GameLobby& MainEventReceiver::lobby() const
{
    return *menu_.lobby();
}

bool MainEventReceiver::OnEvent(const irr::SEvent& event)
{
    // Every input passes here before the menus see it: the menu is drawn while it answers.
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT ||
        event.EventType == irr::EET_KEY_INPUT_EVENT || event.EventType == irr::EET_GUI_EVENT)
        game_.menuDrawing.noteChange(PaceClock::now());
    // Escape from the menus returns to a song that is still running.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.Key == irr::KEY_ESCAPE &&
        event.KeyInput.PressedDown) {
        if (game_.playing && installInGameReceiver(game_))
            menu_.setVisible(false);
        return true;
    }
    AxisMotion motion;
    if (event.EventType == irr::EET_JOYSTICK_INPUT_EVENT || readAxisMotion(event, motion)) {
        // Only a report that acts counts as a change on the screen.
        const bool taken = handJoystickToFocus(event);
        if (taken)
            game_.menuDrawing.noteChange(PaceClock::now());
        return taken;
    }
    // Letters typed into the song chooser's list find a song; the engine's list would match
    // folder names only.
    if (event.EventType == irr::EET_KEY_INPUT_EVENT && event.KeyInput.PressedDown &&
        menu_.songChooser()->typeIntoList(event.KeyInput.Char,
                                          game_.device->getTimer()->getRealTime()))
        return true;
    // The play loop posts its ticks every frame; here only the network one counts. The
    // sustain tick is the in-game receiver's and is taken for no command below.
    if (event.EventType == irr::EET_USER_EVENT && event.UserEvent.UserData1 == kNetworkTick) {
        handleReceivedFrames(game_);
        return true;
    }
    MenuCommand command;
    if (!readMenuCommand(event, command))
        return false;
    return onCommand(command);
}

bool MainEventReceiver::onCommand(MenuCommand command)
{
    switch (command) {
    case MenuCommand::HostGame:
        hostGame();
        return true;
    case MenuCommand::JoinServer:
        joinServer();
        return true;
    case MenuCommand::LeaveLobby:
        leaveMatch();
        return true;
    case MenuCommand::SendChat:
        sendChat();
        return true;
    case MenuCommand::ToggleReady:
        toggleReady();
        return true;
    case MenuCommand::QuitGame:
        quitGame();
        return true;
    case MenuCommand::SongChosen:
        songChosen();
        return true;
    case MenuCommand::ShowSongChooser:
        showSongChooser();
        return true;
    case MenuCommand::InstrumentChanged:
        chooseInstrument();
        return true;
    case MenuCommand::ModeChanged:
        chooseMode();
        return true;
    case MenuCommand::StartMatch:
        startMatch();
        return true;
    case MenuCommand::SaveSettings:
        saveSettings(game_);
        return true;
    case MenuCommand::JoinListedServer:
        joinListedServer();
        return true;
    case MenuCommand::JoinWithPassword:
        joinWithPassword();
        return true;
    default:
        return false; // a code no menu posts
    }
}

// The engine gives joystick reports and axis motions to no GUI element; the focused one gets
// them here, so the controls dialog can capture a button or an axis direction. A report the element
// passes on climbs back to this receiver through the GUI root, and is not handed on a second time.
bool MainEventReceiver::handJoystickToFocus(const irr::SEvent& event)
{
    irr::gui::IGUIElement* focus = game_.guiEnvironment->getFocus();
    if (handingOnJoystick_ || focus == nullptr)
        return false;
    handingOnJoystick_ = true;
    const bool taken = focus->OnEvent(event);
    handingOnJoystick_ = false;
    return taken;
}

} // namespace fbz
