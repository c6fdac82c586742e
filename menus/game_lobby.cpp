#include "menus/game_lobby.h"

// Placeholder until the lobby window lands: an empty hidden element.
namespace fbz
{

GameLobby::GameLobby(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, 0,
                            parent != nullptr ? parent->getRelativePosition()
                                              : irr::core::recti(0, 0, 0, 0))
{
    setVisible(false);
}
GameLobby::~GameLobby() = default;
bool GameLobby::OnEvent(const irr::SEvent& event)
{
    return Parent != nullptr && Parent->OnEvent(event);
}
void GameLobby::draw()
{
    drawDialogFrame(*this, Environment);
}
void GameLobby::addPlayerRow(std::uint32_t, const wchar_t*) {}
void GameLobby::removePlayerRow(std::uint32_t) {}
void GameLobby::setPlayerInstrument(std::uint32_t, std::int32_t) {}
void GameLobby::setAllInstruments(std::int32_t) {}
bool GameLobby::setPlayerReady(std::uint32_t, bool)
{
    return false;
}
void GameLobby::setFilecheck(std::uint32_t, bool) {}
void GameLobby::clearReadyMarks() {}
bool GameLobby::allReady() const
{
    return true;
}
bool GameLobby::hasDuplicateInstruments() const
{
    return false;
}
std::int32_t GameLobby::selectedInstrument() const
{
    return -1;
}
void GameLobby::setSongInstruments(std::int32_t, const bool (&)[2][4]) {}
void GameLobby::showLobbySong(const wchar_t*, std::int32_t) {}
void GameLobby::addChatLine(const wchar_t*, std::initializer_list<ChatArg>) {}

} // namespace fbz
