// What the lobby window's buttons and boxes ask for: chat, ready, instrument, mode, start.
#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/match_state.h"

#include "menus/game_lobby.h"
#include "menus/gui_main_menu.h"
#include "net/messages.h"
#include "persistence/code_page_text.h"

#include <cstdio>
#include <cwchar>

namespace fbz
{
namespace
{

PlayerRecord* ownRecord(MatchState& match)
{
    const std::uint8_t id = ownId(match);
    const auto found = match.players.find(id);
    return id == kServerId || found == match.players.end() ? nullptr : &found->second;
}

void sendByte(MatchState& match, MessageId id, std::uint8_t value)
{
    Message message;
    makeByteMessage(message, id, value);
    sendToServer(match, message);
}

void sendInt(MatchState& match, MessageId id, std::int32_t value)
{
    Message message;
    makeIntMessage(message, id, value);
    sendToServer(match, message);
}

bool clientConnected(const MatchState& match)
{
    return match.client && match.client->connected();
}

} // namespace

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
    std::puts("send ready");
    if (!clientConnected(match_))
        return;
    const std::uint8_t id = ownId(match_);
    PlayerRecord* own = ownRecord(match_);
    if (own == nullptr || !own->ready) {
        // The lobby refuses, with its own line, while the leader's song is missing here.
        if (!lobby().setPlayerReady(id, true))
            return;
        sendByte(match_, MessageId::Ready, 1);
        if (own != nullptr)
            own->ready = 1;
        if (lobby().allReady() && id == match_.leaderId)
            lobby().startButton()->setEnabled(true);
    } else {
        sendByte(match_, MessageId::Ready, 0);
        own->ready = 0;
        lobby().setPlayerReady(id, false);
    }
}

void MainEventReceiver::chooseInstrument()
{
    const std::int32_t instrument = lobby().selectedInstrument();
    const std::uint8_t id = ownId(match_);
    lobby().setPlayerInstrument(id, instrument);
    sendInt(match_, MessageId::Instrument, instrument);
    if (PlayerRecord* own = ownRecord(match_))
        own->instrument = instrument;
    if (id == match_.leaderId && lobby().modeBox()->getSelected() == kCompetitive) {
        for (auto& entry : match_.players)
            entry.second.instrument = instrument;
        lobby().setAllInstruments(instrument);
    }
}

void MainEventReceiver::chooseMode()
{
    if (ownId(match_) != match_.leaderId)
        return;
    sendInt(match_, MessageId::GameMode, lobby().modeBox()->getSelected());
    lobby().setAllInstruments(applyLeaderInstrument(match_));
}

void MainEventReceiver::startMatch()
{
    irr::gui::IGUIComboBox* modeBox = lobby().modeBox();
    const wchar_t* mode = modeBox->getItem(static_cast<irr::u32>(modeBox->getSelected()));
    const bool cooperative =
        mode != nullptr && std::wcscmp(mode, kGameModeNames[kCooperative]) == 0;
    if (cooperative && lobby().hasDuplicateInstruments()) {
        lobby().addChatLine(L">Cannot start cooperative game with duplicate instruments");
        return;
    }
    Message message;
    makeEmptyMessage(message, MessageId::StartGame);
    sendToServer(match_, message);
}

} // namespace fbz
