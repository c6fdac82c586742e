// A song chosen in the song chooser: for the lobby (the leader's song, or a member's check
// of it) or for a song alone on the own one-slot server.
#include "shell/game.h"
#include "shell/lobby_choices.h"
#include "shell/main_event_receiver.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "gameplay/song_state.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "net/messages.h"
#include "persistence/code_page_text.h"
#include "persistence/song_id.h"
#include "platform/socket/socket.h"

#include <chrono>
#include <thread>

namespace fbz
{
namespace
{

constexpr auto kServerStartWait = std::chrono::milliseconds(250);
constexpr auto kLoginPoll = std::chrono::milliseconds(10);
constexpr auto kLoginWait = std::chrono::seconds(3);
constexpr int kSinglePlayerSlots = 1;
constexpr int kAnyPort = 0;
constexpr bool kLanOnly = true;
constexpr const char* kLoopback = "127.0.0.1";

// The song's name in the lobby: the directory's last component.
std::string songName(const std::string& directory)
{
    const std::size_t slash = directory.rfind('/');
    const std::string name = slash == std::string::npos ? directory : directory.substr(slash + 1);
    char field[kSongNameFieldSize] = {};
    copyToField(name.c_str(), field, sizeof(field));
    return field;
}

std::uint32_t songIdOf(const std::string& directory)
{
    std::uint32_t id = 0;
    return songIdOfDirectory(directory, id) ? id : 0;
}

} // namespace

void MainEventReceiver::showSongChooser()
{
    GUIDirOpenDialog* chooser = menu_.songChooser();
    chooser->setVisible(true);
    menu_.bringToFront(chooser);
}

void MainEventReceiver::songChosen()
{
    GUIDirOpenDialog* chooser = menu_.songChooser();
    chooser->setVisible(false);
    saveSettings(game_);
    const std::string directory = chooser->getDirectoryName().c_str();
    // Practice is for a song alone; a lobby's song is played for its score.
    game_.practice = menu_.chooserForLobby ? PracticeChoice() : chooser->practiceChoice();
    if (!menu_.chooserForLobby)
        singleSongChosen(directory);
    else if (match_.connected && match_.client && match_.client->connected())
        lobbySongChosen(directory);
}

void MainEventReceiver::lobbySongChosen(const std::string& directory)
{
    const std::uint32_t songId = songIdOf(directory);
    if (songId == 0)
        return;
    carryOutInLobby(openLobbySong(match_, songId, songName(directory), localSongAt(directory),
                                  menu_.songChooser()->chosenDifficulty()));
}

// The one-player server listens on loopback, on a port the system gives it: the Multiplayer
// page's port may be another program's, or another copy of the game's.
bool MainEventReceiver::startSinglePlayerServer()
{
    auto server = std::make_unique<GameServer>(kSinglePlayerServerName, kAnyPort,
                                               kSinglePlayerSlots, kLanOnly);
    server->listenOn(kLoopbackAddress);
    if (!startOwnServer(std::move(server), kLanOnly, "Cannot start the game's own server"))
        return false;
    connectClient(kLoopback, match_.server->listeningPort());
    match_.connected = 1;
    match_.hosting = 1;
    std::this_thread::sleep_for(kServerStartWait);
    // The song needs the own id; a loaded machine may take longer than the fixed wait to log
    // in, so wait for the id a little longer (not at all once the connection has failed).
    const auto deadline = std::chrono::steady_clock::now() + kLoginWait;
    while (match_.client->clientId() == kServerId && match_.client->running() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kLoginPoll);
    return true;
}

void MainEventReceiver::singleSongChosen(const std::string& directory)
{
    stopSong(game_.song);
    menu_.applyToSettings();
    if (!match_.connected && !startSinglePlayerServer())
        return;
    match_.songId = songIdOf(directory);
    match_.difficulty = menu_.songChooser()->chosenDifficulty();
    const std::uint8_t id = ownId(match_);
    if (id != kServerId)
        match_.players[id].instrument = game_.settings.instrument;
    menu_.menuActive = false;
}

} // namespace fbz
