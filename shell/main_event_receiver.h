#pragma once
// The receiver installed while menus are shown: it carries out the commands the menu
// windows post as user events (hosting, joining, leaving, chatting, going ready, choosing
// the song, instrument and mode, starting, quitting, saving), and lets Escape return to a
// running song. It keeps no state of its own. Main thread only, inside the engine's event
// dispatch; the fixed waits give the server and client threads time to start or stop.
#include <irrlicht.h>

#include <memory>
#include <string>

namespace fbz
{

struct Game;
struct MatchEffects;
struct MatchState;
class GameServer;
class GUIMainMenu;
class GameLobby;
enum class MenuCommand : irr::s32;

// The server a single-player song is played on: one slot, LAN only.
constexpr const char* kSinglePlayerServerName = "singleplayer";

class MainEventReceiver : public irr::IEventReceiver
{
  public:
    MainEventReceiver(MatchState& match, GUIMainMenu& menu, Game& game);
    bool OnEvent(const irr::SEvent& event) override;

  private:
    bool onCommand(MenuCommand command);
    bool handJoystickToFocus(const irr::SEvent& event);

    // match_commands.cpp
    void hostGame();
    void joinServer();
    void leaveMatch();
    void closeConnection();
    void quitGame();
    void joinListedServer();
    void showLobby();
    void joinWithPassword();
    std::string passwordFromBox() const;
    // The password is empty for a server without one (the own single-player server).
    void connectClient(const char* host, int port, const std::string& password = {});
    int portFromBox() const;
    bool startOwnServer(std::unique_ptr<GameServer> server, bool lanOnly,
                        const std::string& failure);

    // lobby_commands.cpp
    // Carries out what a choice in the lobby asks, and rebuilds the lobby window.
    void carryOutInLobby(const MatchEffects& effects);
    void sendChat();
    void toggleReady();
    void chooseInstrument();
    void chooseMode();
    void startMatch();

    // song_commands.cpp
    void songChosen();
    void lobbySongChosen(const std::string& directory);
    void singleSongChosen(const std::string& directory);
    void showSongChooser();
    bool startSinglePlayerServer();

    GameLobby& lobby() const;

    MatchState& match_;
    GUIMainMenu& menu_;
    Game& game_;
    bool handingOnJoystick_ = false;
};

} // namespace fbz
