// What the lobby window's buttons and boxes ask for: chat, ready, instrument, mode, start.
#include "shell/game.h"
#include "shell/lobby_choices.h"
#include "shell/main_event_receiver.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "menus/game_lobby.h"
#include "menus/gui_main_menu.h"
#include "net/messages.h"
#include "persistence/code_page_text.h"
#include "platform/log/log_sink.h"

namespace fbz
{
namespace
{

bool clientConnected(const MatchState& match)
{
    return match.client && match.client->connected();
}

} // namespace

void MainEventReceiver::carryOutInLobby(const MatchEffects& effects)
{
    MatchView view = matchView(game_);
    carryOut(effects, match_, view);
}

void MainEventReceiver::sendChat()
{
    if (!clientConnected(match_))
        return;
    char text[kTextFieldSize + 1] = {};
    toMultibyte(lobby().chatInput()->getText(), text, sizeof(text));
    if (text[0] == '\0')
        return;
    Message message;
    makeText(message, text);
    sendToServer(match_, message);
    const std::wstring name = toWide(match_.client->playerName().c_str());
    const std::wstring typed = toWide(text);
    lobby().addChatLine(L"%ls: %ls", {name.c_str(), typed.c_str()});
    lobby().chatInput()->setText(L"");
}

void MainEventReceiver::toggleReady()
{
    // Written on every press, connected or not, on purpose: the output shows that the ready
    // key reached the lobby even when nothing is sent.
    consoleLog().write(LogStream::Output, "send ready");
    if (!clientConnected(match_))
        return;
    carryOutInLobby(fbz::toggleReady(match_));
}

void MainEventReceiver::chooseInstrument()
{
    carryOutInLobby(fbz::chooseInstrument(match_, lobby().chosenInstrument()));
}

void MainEventReceiver::chooseMode()
{
    carryOutInLobby(fbz::chooseMode(match_, lobby().chosenMode()));
}

void MainEventReceiver::startMatch()
{
    carryOutInLobby(requestStart(match_));
}

} // namespace fbz
