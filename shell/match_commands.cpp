// Hosting, joining, leaving and quitting.
#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "gameplay/song_state.h"
#include "menus/game_lobby.h"
#include "menus/gui_main_menu.h"
#include "menus/gui_server_list.h"
#include "persistence/code_page_text.h"
#include "platform/socket/socket_error_text.h"

#include <chrono>
#include <cwchar>
#include <thread>

namespace fbz
{
namespace
{

// A listener opens at once; this only bounds a server thread that never gets to run.
constexpr auto kListenerWait = std::chrono::seconds(3);
constexpr auto kLeaveWait = std::chrono::milliseconds(500);
constexpr const char* kLoopback = "127.0.0.1";
constexpr int kDecimal = 10;
constexpr irr::s32 kConnectToServerMode = 1;

void showInFront(irr::gui::IGUIElement& window)
{
    window.setVisible(true);
    if (window.getParent() != nullptr)
        window.getParent()->bringToFront(&window);
}

} // namespace

int MainEventReceiver::portFromBox() const
{
    return static_cast<int>(std::wcstol(menu_.portEdit()->getText(), nullptr, kDecimal));
}

// The own server runs only once it listens: a client sent to a port it does not hold would
// reach whatever else listens there. Otherwise the player reads why, and the server is gone.
bool MainEventReceiver::startOwnServer(std::unique_ptr<GameServer> server, bool lanOnly,
                                       const std::string& failure)
{
    server->start(lanOnly);
    if (server->waitForListener(kListenerWait) == GameServer::ListenerState::Listening) {
        match_.server = std::move(server);
        return true;
    }
    const int code = server->listenerError();
    server->stop();
    const std::string reason =
        code != 0 ? socketErrorText(failure, code) : failure + ": the server did not start";
    game_.guiEnvironment->addMessageBox(L"Error", toWide(reason.c_str()).c_str(), true,
                                        irr::gui::EMBF_OK);
    return false;
}

// The pointer has not moved, but it is over the lobby now: the element under it is looked up
// again, so a tooltip of the Multiplayer page does not stay over the lobby's chat.
void MainEventReceiver::showLobby()
{
    showInFront(lobby());
    irr::SEvent moved{};
    moved.EventType = irr::EET_MOUSE_INPUT_EVENT;
    moved.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    const irr::core::position2di pointer = game_.device->getCursorControl()->getPosition();
    moved.MouseInput.X = pointer.X;
    moved.MouseInput.Y = pointer.Y;
    game_.guiEnvironment->postEventFromUser(moved);
}

// A new connection starts with an empty lobby: only the server's record is kept, and
// nothing of another server's chat.
void MainEventReceiver::connectClient(const char* host, int port, const std::string& password)
{
    char name[kNameFieldSize] = {};
    toMultibyte(menu_.playerNameEdit()->getText(), name, sizeof(name));
    forgetPlayers(match_);
    lobby().empty();
    fbz::showLobby(match_, lobby());
    match_.passwordRefused = false;
    match_.client = std::make_unique<GameClient>(host, name, port);
    match_.client->setPassword(password);
    match_.client->start();
}

// The Multiplayer page's password, in the code page the wire carries; at most the field.
std::string MainEventReceiver::passwordFromBox() const
{
    char password[kPasswordFieldSize + 1] = {};
    toMultibyte(menu_.passwordEdit()->getText(), password, sizeof(password));
    return password;
}

void MainEventReceiver::hostGame()
{
    leaveMatch();
    menu_.applyToSettings();
    const GameSettings& settings = game_.settings;
    const int port = portFromBox();
    auto server = std::make_unique<GameServer>(settings.serverName, port, settings.maxPlayers,
                                               settings.lanOnly);
    const std::string password = passwordFromBox();
    server->setPassword(password);
    match_.joinedFromList = false;
    if (!startOwnServer(std::move(server), settings.lanOnly,
                        "Cannot host on port " + std::to_string(port))) {
        menu_.startButton()->setEnabled(true);
        menu_.modeBox()->setEnabled(true);
        return;
    }
    connectClient(kLoopback, port, password);
    match_.connected = 1;
    match_.hosting = 1;
    lobby().addChatLine(L">Connecting...");
    showLobby();
}

void MainEventReceiver::joinServer()
{
    leaveMatch();
    char address[kAddressSize] = {};
    toMultibyte(menu_.ipEdit()->getText(), address, sizeof(address));
    match_.joinedFromList = false;
    connectClient(address, portFromBox(), passwordFromBox());
    match_.connected = 1;
    lobby().addChatLine(L">Connecting...");
    showLobby();
}

// The connection and the own server end; the multiplayer page can start again.
void MainEventReceiver::closeConnection()
{
    match_.connected = 0;
    if (match_.client)
        match_.client->stop();
    if (match_.hosting) {
        match_.hosting = 0;
        if (match_.server)
            match_.server->stop();
    }
    menu_.startButton()->setEnabled(true);
    menu_.modeBox()->setEnabled(true);
    lobby().setVisible(false);
}

void MainEventReceiver::leaveMatch()
{
    if (!match_.connected)
        return;
    closeConnection();
    stopSong(game_.song);
    std::this_thread::sleep_for(kLeaveWait);
}

void MainEventReceiver::quitGame()
{
    if (match_.connected) {
        closeConnection();
        std::this_thread::sleep_for(kLeaveWait);
    }
    menu_.applyToSettings();
    menu_.menuActive = false;
    stopSong(game_.song);
    game_.quit = true;
}

// The own single-player server does not count as hosting here: after a song alone, joining
// a listed server simply leaves it, as joining by address does.
void MainEventReceiver::joinListedServer()
{
    const bool hostingMatch =
        match_.hosting && match_.server && match_.server->name() != kSinglePlayerServerName;
    if (hostingMatch) {
        lobby().addChatLine(L"Cannot join a game while hosting server.");
        return;
    }
    // An address without a port keeps the port box as it is.
    const std::string address = menu_.serverList()->selectedAddress();
    const std::size_t colon = address.find(':');
    menu_.ipEdit()->setText(toWide(address.substr(0, colon).c_str()).c_str());
    if (colon != std::string::npos)
        menu_.portEdit()->setText(toWide(address.substr(colon + 1).c_str()).c_str());
    menu_.modeBox()->setSelected(kConnectToServerMode);
    menu_.modeBox()->setEnabled(false);
    menu_.startButton()->setEnabled(false);
    menu_.serverList()->setVisible(false);
    joinServer();
    match_.joinedFromList = true;
}

// The password question of a listed server was answered: the address and port are still in
// the Multiplayer page's boxes, and the answer is in its password box.
void MainEventReceiver::joinWithPassword()
{
    menu_.modeBox()->setEnabled(false);
    menu_.startButton()->setEnabled(false);
    joinServer();
    match_.joinedFromList = true;
}

} // namespace fbz
