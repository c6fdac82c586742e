// The menu commands carried out on a whole game (its real menus, lobby window and match
// state), with real servers and clients on loopback; a protocol client stands in for the
// other player where the messages the game sends must be seen.
#include "game_fixture.h"

#include "shell/lobby_choices.h"
#include "shell/match_messages.h"
#include "shell/match_state.h"

#include "gameplay/in_game_event_receiver.h"
#include "gameplay/song_state.h"
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/gui_server_list.h"
#include "menus/menu_command.h"
#include "menus/menu_ids.h"
#include "persistence/song_id.h"
#include "tests/harness/song_files.h"
#include "tests/support/free_port.h"
#include "tests/support/held_port.h"
#include "tests/support/test_client.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwchar>
#include <filesystem>
#include <memory>
#include <string>

namespace fbz
{
namespace
{

using MenuCommands = GameInProcess;
using test::Bytes;
using test::freePort;
using test::HeldPort;
using test::TestClient;

// The pause between two network ticks posted by hand, so that the loop doing so does not spin
// while a frame is on its way.
constexpr auto kPoll = std::chrono::milliseconds(10);
// The longest wait for something that has to arrive over the network. The waits end as soon as
// their condition holds, so only a failing test takes this long.
constexpr auto kPatience = std::chrono::seconds(20);

// Hands the command to the main receiver as an event, the way the menus do. The result is
// OnEvent's answer: true when the receiver took the event, which says nothing about whether the
// command succeeded.
bool post(Game& game, MenuCommand command)
{
    return game.mainReceiver->OnEvent(menuCommandEvent(command));
}

// Runs menu frames (which hand the received frames to the match state) until done.
bool frameUntil(Game& game, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    // The condition is tested before the deadline and before a frame is run. One that already
    // holds costs no frame, and one that comes true in the very last frame still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        runFrame(true, game);
    }
    return true;
}

std::wstring lastChatLine(GameLobby& lobby)
{
    const std::wstring log = lobby.chatLog()->getText();
    const std::size_t end = log.find_last_not_of(L'\n');
    if (end == std::wstring::npos)
        return L"";
    const std::size_t start = log.rfind(L'\n', end);
    // For "\nMe: hi\n" end is 6 and start is 0, which gives the 6 characters from index 1, "Me:
    // hi". With no newline before the line, start is npos and end - start wraps round to end + 1,
    // the whole length.
    return log.substr(start == std::wstring::npos ? 0 : start + 1, end - start);
}

// Finds the row by the id shown in column 0, because a player's place in the table need not follow
// from the id. A missing row gives a text of its own, so it cannot be mistaken for an empty cell.
std::wstring cellOf(GameLobby& lobby, std::uint8_t id, irr::u32 column)
{
    irr::gui::IGUITable* table = lobby.playersTable();
    for (irr::s32 row = 0; row < table->getRowCount(); ++row)
        if (std::to_wstring(id) == table->getCellText(static_cast<irr::u32>(row), 0))
            return table->getCellText(static_cast<irr::u32>(row), column);
    return L"(no row)";
}

// Counted from 0, the column of the id.
constexpr irr::u32 kInstrumentColumn = 2;

// The text of the first message box under `element` (a modal one sits in a modal screen),
// empty without one.
std::wstring messageBoxText(irr::gui::IGUIElement* element)
{
    for (irr::gui::IGUIElement* child : element->getChildren()) {
        if (child->getType() == irr::gui::EGUIET_MESSAGE_BOX) {
            for (irr::gui::IGUIElement* part : child->getChildren())
                if (part->getType() == irr::gui::EGUIET_STATIC_TEXT)
                    return part->getText();
        }
        // The search goes depth first, so a box nested in a modal screen is found before later
        // siblings are looked at. An empty result means "keep looking", so a box whose text is
        // empty is passed over.
        const std::wstring text = messageBoxText(child);
        if (!text.empty())
            return text;
    }
    return L"";
}

std::wstring messageBoxText(Game& game)
{
    return messageBoxText(game.guiEnvironment->getRootGUIElement());
}

// A lobby on a server on loopback: the game hosts it (and leads) or joins it after a
// protocol client, who then leads. The protocol client sees what the game sends.
struct LiveLobby {
    // The order of the logins decides who leads. As a member the game joins only after the
    // protocol client has logged in; as the leader it hosts first and the protocol client follows.
    // Port and name go into the menu's edit boxes because the commands take them from there.
    LiveLobby(Game& game, bool gameLeads)
    {
        const int port = freePort();
        game.mainMenu->portEdit()->setText(std::to_wstring(port).c_str());
        game.mainMenu->playerNameEdit()->setText(L"Me");
        if (!gameLeads) {
            server = std::make_unique<GameServer>("test", port, 8, true);
            server->start(true);
            // Time for the server to begin listening before the protocol client connects to it.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            other = std::make_unique<TestClient>(static_cast<std::uint16_t>(port));
            other->login("Other");
            other->readUntil(MessageId::GameMode); // the rest of its welcome
            game.mainMenu->ipEdit()->setText(L"127.0.0.1");
            post(game, MenuCommand::JoinServer);
        } else {
            post(game, MenuCommand::HostGame);
        }
        // An own id of 0 means the game has not been let in yet. The frames run here pass the
        // server's answer on to the match state.
        ready = frameUntil(game, [&] { return ownId(game.matchState) != 0; });
        if (gameLeads) {
            other = std::make_unique<TestClient>(static_cast<std::uint16_t>(port));
            other->login("Other");
            // Reading up to GameMode takes the welcome off the connection, so a test that later
            // waits for a GameMode message does not find this one.
            other->readUntil(MessageId::GameMode);
        }
        // When the first wait failed the second is skipped, so a broken login costs one full wait
        // and not two.
        ready = ready && frameUntil(game, [&] { return game.matchState.players.size() == 3; });
    }

    // Set only when the game joins; a hosting game keeps its server in the match state. Members
    // are destroyed in reverse order, so the protocol client goes before the server it is
    // connected to.
    std::unique_ptr<GameServer> server;
    std::unique_ptr<TestClient> other;
    // False when one of the two waits ran out. Tests check it before they rely on the lobby.
    bool ready = false;
};

// Sets up the three things a leave from a live lobby would touch: the visible window, the chat and
// the running song. The command is still taken, but with no connection all three must stay as they
// were.
TEST_F(MenuCommands, LeavingWhileNotConnectedChangesNothing)
{
    inGame([](Game& game, std::FILE* failures) {
        GameLobby& lobby = *game.mainMenu->lobby();
        lobby.setVisible(true);
        lobby.addChatLine(L"kept");
        game.song.running = true;
        CHECK_IN_GAME(post(game, MenuCommand::LeaveLobby));
        CHECK_IN_GAME(lobby.isVisible());
        CHECK_IN_GAME(lastChatLine(lobby) == L"kept");
        CHECK_IN_GAME(game.song.running);
    });
}

// The game is the first to log in on its own server, so the leader's id has to be its own. Leaving
// must then undo all of it: lobby, connection, server and song.
TEST_F(MenuCommands, HostingShowsTheLobbyAndLeavingEndsIt)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        CHECK_IN_GAME(lobby.isVisible());
        CHECK_IN_GAME(game.matchState.connected && game.matchState.hosting);
        CHECK_IN_GAME(game.matchState.leaderId == ownId(game.matchState));
        CHECK_IN_GAME(post(game, MenuCommand::LeaveLobby));
        CHECK_IN_GAME(!lobby.isVisible());
        CHECK_IN_GAME(!game.matchState.connected && !game.matchState.hosting);
        CHECK_IN_GAME(game.mainMenu->startButton()->isEnabled());
        CHECK_IN_GAME(!game.song.running);
        // The server lives in the game, so its end shows on the other side as a closed connection.
        CHECK_IN_GAME(live.other->waitClosed());
    });
}

TEST_F(MenuCommands, SinglePlayWithoutAConnectionPlaysOnItsOwnOneSlotServer)
{
    inGame([](Game& game, std::FILE* failures) {
        game.mainMenu->portEdit()->setText(std::to_wstring(freePort()).c_str());
        // This flag decides what SongChosen means: false starts single play, true gives the song
        // to the lobby.
        game.mainMenu->chooserForLobby = false;
        CHECK_IN_GAME(post(game, MenuCommand::SongChosen));
        MatchState& match = game.matchState;
        CHECK_IN_GAME(match.server && match.server->name() == "singleplayer");
        CHECK_IN_GAME(match.server && match.server->maxPlayers() == 1);
        CHECK_IN_GAME(match.connected && match.hosting);
        // No frame is run between the command and this check, so the login on the own server has
        // to be complete when the command returns.
        CHECK_IN_GAME(ownId(match) != 0);
        CHECK_IN_GAME(!game.mainMenu->menuActive);
        CHECK_IN_GAME(!game.mainMenu->lobby()->isVisible());
        post(game, MenuCommand::LeaveLobby);
    });
}

// HeldPort occupies the port and notes whether anything connects to it. Single play must then move
// to another port and, above all, must not log in to whatever listens on the port typed in the
// menu.
TEST_F(MenuCommands, SinglePlayOnATakenPortPlaysOnItsOwnServerAndNeverReachesThePort)
{
    inGame([](Game& game, std::FILE* failures) {
        HeldPort held;
        CHECK_IN_GAME(held.listening());
        game.mainMenu->portEdit()->setText(std::to_wstring(held.port()).c_str());
        game.mainMenu->chooserForLobby = false;
        CHECK_IN_GAME(post(game, MenuCommand::SongChosen));
        MatchState& match = game.matchState;
        CHECK_IN_GAME(match.server && match.server->name() == "singleplayer");
        // The server must really listen, so its port is not 0, and it must do so somewhere other
        // than on the held port.
        CHECK_IN_GAME(match.server && match.server->listeningPort() != 0 &&
                      match.server->listeningPort() != held.port());
        CHECK_IN_GAME(match.server && match.server->players().size() == 1);
        CHECK_IN_GAME(ownId(match) != 0);
        CHECK_IN_GAME(!game.mainMenu->menuActive);
        CHECK_IN_GAME(!held.reached());
        post(game, MenuCommand::LeaveLobby);
    });
}

TEST_F(MenuCommands, HostingOnATakenPortSaysSoAndJoinsNobody)
{
    inGame([](Game& game, std::FILE* failures) {
        HeldPort held;
        const std::wstring port = std::to_wstring(held.port());
        game.mainMenu->portEdit()->setText(port.c_str());
        // Both controls are switched off beforehand, so finding them enabled later proves that the
        // failed hosting switched them on again.
        game.mainMenu->startButton()->setEnabled(false);
        game.mainMenu->modeBox()->setEnabled(false);
        CHECK_IN_GAME(post(game, MenuCommand::HostGame));
        CHECK_IN_GAME(messageBoxText(game) ==
                      L"Cannot host on port " + port + L": Address already in use (10048)");
        CHECK_IN_GAME(!game.matchState.connected && !game.matchState.hosting);
        CHECK_IN_GAME(!game.mainMenu->lobby()->isVisible());
        CHECK_IN_GAME(game.mainMenu->startButton()->isEnabled());
        CHECK_IN_GAME(game.mainMenu->modeBox()->isEnabled());
        CHECK_IN_GAME(!held.reached());
    });
}

// Single play must not replace a live connection. The two addresses are kept only to be compared
// afterwards: the same server and the same client mean that nothing was torn down and built anew.
TEST_F(MenuCommands, SinglePlayWhileAHostedMatchIsConnectedPlaysOnThatConnection)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        const GameServer* hosted = game.matchState.server.get();
        const GameClient* client = game.matchState.client.get();
        game.mainMenu->chooserForLobby = false;
        CHECK_IN_GAME(post(game, MenuCommand::SongChosen));
        CHECK_IN_GAME(game.matchState.server.get() == hosted);
        CHECK_IN_GAME(game.matchState.client.get() == client);
        CHECK_IN_GAME(game.matchState.server->name() != "singleplayer");
        CHECK_IN_GAME(!game.mainMenu->menuActive);
        post(game, MenuCommand::LeaveLobby);
    });
}

TEST_F(MenuCommands, AnInstrumentChosenByAMemberChangesOnlyItsOwnRowAndRecord)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, false);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        MatchState& match = game.matchState;
        const std::uint8_t own = ownId(match);
        LocalSong both;
        // The array is contiguous, so one fill from its first element covers each instrument at
        // each difficulty. With everything available the box offers bass as well as guitar.
        std::fill_n(&both.available[0][0], kInstrumentCount * kDifficultyCount, true);
        offerSongInstruments(match, both, 0);
        showLobby(match, lobby);
        // Read before the command, so the later comparison shows that the leader's record was left
        // alone.
        const std::int32_t leaderInstrument = match.players[match.leaderId].instrument;
        // Irrlicht raises no event for a selection made in code, so the command has to be posted
        // separately. With all instruments offered, the index in the box equals the instrument's
        // number.
        lobby.instrumentBox()->setSelected(kBass);
        CHECK_IN_GAME(post(game, MenuCommand::InstrumentChanged));
        CHECK_IN_GAME(cellOf(lobby, own, kInstrumentColumn) == L"Bass");
        CHECK_IN_GAME(cellOf(lobby, match.leaderId, kInstrumentColumn) == L"Guitar");
        CHECK_IN_GAME(match.players[own].instrument == kBass);
        CHECK_IN_GAME(match.players[match.leaderId].instrument == leaderInstrument);
        const Bytes sent = live.other->readUntil(MessageId::Instrument);
        // The 6 bytes are two in front and a 4-byte instrument. Byte 0 names the sender, and byte
        // 2 is the low byte of the value, enough for a number this small.
        CHECK_IN_GAME(sent.size() == 6u && sent[0] == own && sent[2] == kBass);
        post(game, MenuCommand::LeaveLobby);
    });
}

// A member whose song database does not know the leader's song opens it in the chooser: it
// then has the song and, in a cooperative match, chooses its own instrument.
TEST_F(MenuCommands, AMemberWhoOpensTheLeadersSongItselfMayChooseItsInstrument)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, false);
        CHECK_IN_GAME(live.ready);
        char songs[] = "/tmp/fbz_member_song_XXXXXX";
        CHECK_IN_GAME(mkdtemp(songs) != nullptr);
        const std::string song = std::string(songs) + "/Both Parts";
        test::SongPlan plan;
        // Gives the song a bass part beside the guitar, which is why the box must offer 2 items
        // once the song is open.
        plan.bassDifficulties = {0, 1, 2, 3};
        CHECK_IN_GAME(mkdir(song.c_str(), 0700) == 0 && test::writeSong(song, plan));
        std::uint32_t songId = 0;
        CHECK_IN_GAME(songIdOfDirectory(song, songId));

        // The protocol client leads, so it sends the mode and the song. Cooperative comes first
        // because in that mode a member picks an instrument of its own.
        live.other->send(test::intFrame(0, MessageId::GameMode, kCooperative));
        live.other->send(test::songSelectedFrame(0, songId, "Both Parts", 0, 0, kGuitar));
        GameLobby& lobby = *game.mainMenu->lobby();
        CHECK_IN_GAME(frameUntil(game, [&] { return game.matchState.songId == songId; }));
        // The game answers the song with a FileCheck of 0, not found. Reading it here also takes
        // it off the connection, so the later wait meets the second answer, which must be 1.
        const Bytes notFound = live.other->readUntil(MessageId::FileCheck);
        CHECK_IN_GAME(notFound.size() == 3u && notFound[2] == 0);
        CHECK_IN_GAME(lobby.instrumentBox()->getItemCount() == 0u);

        GUIDirOpenDialog* chooser = game.mainMenu->songChooser();
        chooser->startIn(songs);
        chooser->directoryList()->setSelected(1); // "..", then the song
        // Selecting the row in code tells the chooser nothing, so the change event the list would
        // send is built by hand and given to the chooser directly.
        irr::SEvent select{};
        select.EventType = irr::EET_GUI_EVENT;
        select.GUIEvent.Caller = chooser->directoryList();
        select.GUIEvent.EventType = irr::gui::EGET_LISTBOX_CHANGED;
        chooser->OnEvent(select);
        game.mainMenu->chooserForLobby = true;
        CHECK_IN_GAME(post(game, MenuCommand::SongChosen));

        CHECK_IN_GAME(lobby.instrumentBox()->getItemCount() == 2u);
        CHECK_IN_GAME(lobby.instrumentBox()->isEnabled());
        const Bytes found = live.other->readUntil(MessageId::FileCheck);
        CHECK_IN_GAME(found.size() == 3u && found[2] == 1);
        std::filesystem::remove_all(songs);
        post(game, MenuCommand::LeaveLobby);
    });
}

// The command is taken as an event but must send nothing. The welcome's GameMode was already read
// by LiveLobby, so any such message within the 500 ms would come from this command.
TEST_F(MenuCommands, AModeChosenByAMemberIsIgnored)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, false);
        CHECK_IN_GAME(live.ready);
        game.mainMenu->lobby()->modeBox()->setSelected(kCooperative);
        CHECK_IN_GAME(post(game, MenuCommand::ModeChanged));
        CHECK_IN_GAME(live.other->readUntil(MessageId::GameMode, 500).empty());
        post(game, MenuCommand::LeaveLobby);
    });
}

// The mode and the instruments are written straight into the match state, which is where
// StartMatch looks. With guitar in every record the start is refused with a chat line and no
// StartGame goes out.
TEST_F(MenuCommands, ACooperativeStartNeedsDistinctInstruments)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        MatchState& match = game.matchState;
        match.gameMode = kCooperative;
        for (auto& [id, record] : match.players)
            record.instrument = kGuitar;
        CHECK_IN_GAME(post(game, MenuCommand::StartMatch));
        CHECK_IN_GAME(lastChatLine(lobby) ==
                      L">Cannot start cooperative game with duplicate instruments");
        CHECK_IN_GAME(live.other->readUntil(MessageId::StartGame, 500).empty());

        // Changing the own record alone removes the clash, so the same command now goes through.
        // Neither player is ready here: Ready governs the Start button, not the command.
        match.players[ownId(match)].instrument = kBass;
        CHECK_IN_GAME(post(game, MenuCommand::StartMatch));
        CHECK_IN_GAME(!live.other->readUntil(MessageId::StartGame).empty());
        post(game, MenuCommand::LeaveLobby);
    });
}

// The same duplicate instruments that stop a cooperative start, with the mode left as the lobby
// began, must not stop this one.
TEST_F(MenuCommands, ACompetitiveStartNeverLooksAtTheInstruments)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        for (auto& [id, record] : game.matchState.players)
            record.instrument = kGuitar;
        CHECK_IN_GAME(post(game, MenuCommand::StartMatch));
        CHECK_IN_GAME(!live.other->readUntil(MessageId::StartGame).empty());
        post(game, MenuCommand::LeaveLobby);
    });
}

TEST_F(MenuCommands, ChatSendsTheLineAndShowsItAsTheOwn)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, false);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        lobby.chatInput()->setText(L"hello there");
        CHECK_IN_GAME(post(game, MenuCommand::SendChat));
        CHECK_IN_GAME(lastChatLine(lobby) == L"Me: hello there");
        CHECK_IN_GAME(std::wstring(lobby.chatInput()->getText()).empty());
        const Bytes text = live.other->readUntil(MessageId::TextMessage);
        // The frame has one fixed size however short the line is: 2 bytes in front and 500 for the
        // text. The string is read from byte 2 up to its first zero byte.
        CHECK_IN_GAME(text.size() == 502u &&
                      std::string(reinterpret_cast<const char*>(&text[2])) == "hello there");
        post(game, MenuCommand::LeaveLobby);
    });
}

// The play loop's network tick reaches the menus' receiver while the menu is up over a song;
// the frames it takes are the match's, the sustain tick is left to the in-game receiver.
TEST_F(MenuCommands, TheNetworkTickTakesTheReceivedFramesAndTheSustainTickIsLeft)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, false);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        live.other->send(test::textFrame(0, "over the song"));
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        bool taken = true;
        // No menu frame is run in this loop, because a frame would take the received messages
        // itself and hide a tick that does nothing. The loop also stops at the first tick the
        // receiver does not take.
        while (taken && lastChatLine(lobby) != L"Other: over the song" &&
               std::chrono::steady_clock::now() < deadline) {
            taken = game.mainReceiver->OnEvent(userEvent(kNetworkTick));
            std::this_thread::sleep_for(kPoll);
        }
        CHECK_IN_GAME(taken);
        CHECK_IN_GAME(lastChatLine(lobby) == L"Other: over the song");
        CHECK_IN_GAME(!game.mainReceiver->OnEvent(userEvent(kSustainTick)));
        post(game, MenuCommand::LeaveLobby);
    });
}

TEST_F(MenuCommands, ReadyNeedsTheSongAndTheLeadersLastReadyEnablesStart)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        GameLobby& lobby = *game.mainMenu->lobby();
        MatchState& match = game.matchState;
        const std::uint8_t own = ownId(match);
        // Without the song the command is taken but the own record stays at 0.
        CHECK_IN_GAME(post(game, MenuCommand::ToggleReady));
        CHECK_IN_GAME(match.players[own].ready == 0);

        // The server takes Ready only from a player who has the song.
        match.players[own].hasSong = true;
        Message fileCheck;
        makeByteMessage(fileCheck, MessageId::FileCheck, 1);
        // The local record and the server each keep their own view of who has the song, so both
        // are told. This goes out before Ready on the same connection, and the server therefore
        // knows of the song when Ready arrives.
        sendToServer(match, fileCheck);
        CHECK_IN_GAME(post(game, MenuCommand::ToggleReady));
        CHECK_IN_GAME(match.players[own].ready == 1);
        CHECK_IN_GAME(!lobby.startButton()->isEnabled()); // the other player is not ready
        // The protocol client gets this through the server, so it also shows that the server
        // accepted the Ready.
        const Bytes ready = live.other->readUntil(MessageId::Ready);
        CHECK_IN_GAME(ready.size() == 3u && ready[2] == 1);

        CHECK_IN_GAME(post(game, MenuCommand::ToggleReady));
        CHECK_IN_GAME(match.players[own].ready == 0);
        const Bytes notReady = live.other->readUntil(MessageId::Ready);
        CHECK_IN_GAME(notReady.size() == 3u && notReady[2] == 0);
        post(game, MenuCommand::LeaveLobby);
    });
}

// The join does not fail inside the command: the lobby opens first and the failure follows as a
// chat line while frames run.
TEST_F(MenuCommands, JoiningAnEmptyAddressFailsInTheLobbyAndQuitReturnsToTheMenu)
{
    inGame([](Game& game, std::FILE* failures) {
        GameLobby& lobby = *game.mainMenu->lobby();
        game.mainMenu->ipEdit()->setText(L"");
        game.mainMenu->portEdit()->setText(std::to_wstring(freePort()).c_str());
        game.mainMenu->startButton()->setEnabled(false);
        CHECK_IN_GAME(post(game, MenuCommand::JoinServer));
        CHECK_IN_GAME(lobby.isVisible());
        // The wait ends at whatever line replaces the connecting one, so a wrong message fails the
        // next check at once instead of using up the time limit.
        CHECK_IN_GAME(frameUntil(game, [&] { return lastChatLine(lobby) != L">Connecting..."; }));
        CHECK_IN_GAME(lastChatLine(lobby) == L"Server: failed to connect");
        // Unlike a leave with no join attempted, this one has to close the lobby and enable Start,
        // though no connection was ever made.
        CHECK_IN_GAME(post(game, MenuCommand::LeaveLobby));
        CHECK_IN_GAME(!lobby.isVisible() && !game.matchState.connected);
        CHECK_IN_GAME(game.mainMenu->startButton()->isEnabled());
    });
}

TEST_F(MenuCommands, ANewConnectionShowsNothingOfTheLastLobby)
{
    inGame([](Game& game, std::FILE* failures) {
        GameLobby& lobby = *game.mainMenu->lobby();
        lobby.addChatLine(L"Stranger: from the last server");
        // Player 7 and the chat line stand for what an earlier server left behind; showLobby puts
        // the player into the table, so there is a row to clear.
        upsertPlayer(game.matchState, 7, "Stranger", kGuitar);
        showLobby(game.matchState, lobby);
        game.mainMenu->ipEdit()->setText(L"127.0.0.1");
        game.mainMenu->portEdit()->setText(std::to_wstring(freePort()).c_str());
        CHECK_IN_GAME(post(game, MenuCommand::JoinServer));
        // The whole log is compared, not just its last line, so anything left of the old chat
        // fails. A chat line starts with its newline, hence the one in front.
        CHECK_IN_GAME(std::wstring(lobby.chatLog()->getText()) == L"\n>Connecting...");
        CHECK_IN_GAME(lobby.playersTable()->getRowCount() == 0);
        post(game, MenuCommand::LeaveLobby);
    });
}

// The engine's tooltip is a static text on the GUI root.
bool tooltipShown(Game& game, const wchar_t* text)
{
    // Looks only at direct children of the root, so a label with the same text inside a window
    // does not count as the tooltip.
    for (irr::gui::IGUIElement* child : game.guiEnvironment->getRootGUIElement()->getChildren())
        if (child->getType() == irr::gui::EGUIET_STATIC_TEXT &&
            std::wcscmp(child->getText(), text) == 0)
            return true;
    return false;
}

TEST_F(MenuCommands, ATooltipOfTheMultiplayerPageLeavesWhenTheLobbyShows)
{
    inGame([](Game& game, std::FILE* failures) {
        // The player rests the pointer on Start, whose tooltip shows, and starts.
        irr::gui::IGUIElement* start = game.mainMenu->startButton();
        // The button's page has to be visible and in front, or the pointer would meet another
        // element at that position.
        game.mainMenu->setVisible(true);
        start->getParent()->setVisible(true);
        game.mainMenu->bringToFront(start->getParent());
        const irr::core::position2di centre = start->getAbsolutePosition().getCenter();
        game.device->getCursorControl()->setPosition(centre);
        irr::SEvent moved{};
        moved.EventType = irr::EET_MOUSE_INPUT_EVENT;
        moved.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
        moved.MouseInput.X = centre.X;
        moved.MouseInput.Y = centre.Y;
        game.guiEnvironment->postEventFromUser(moved);
        const wchar_t* tip = start->getToolTipText().c_str();
        // Irrlicht shows a tooltip only after the pointer has rested for a while, so frames are
        // run until it appears. Without this check its absence later would prove nothing.
        CHECK_IN_GAME(frameUntil(game, [&] { return tooltipShown(game, tip); }));

        game.mainMenu->ipEdit()->setText(L"127.0.0.1");
        game.mainMenu->portEdit()->setText(std::to_wstring(freePort()).c_str());
        CHECK_IN_GAME(post(game, MenuCommand::JoinServer));
        // A single frame without any waiting: the tooltip must be gone as soon as the lobby is
        // drawn.
        runFrame(true, game);
        CHECK_IN_GAME(game.mainMenu->lobby()->isVisible());
        CHECK_IN_GAME(!tooltipShown(game, tip));
        post(game, MenuCommand::LeaveLobby);
    });
}

// The refusal appears in the chat of the lobby that is already open, and the same client object
// afterwards shows that the connection was not replaced.
TEST_F(MenuCommands, JoiningAListedServerWhileHostingIsRefused)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        const GameClient* client = game.matchState.client.get();
        CHECK_IN_GAME(post(game, MenuCommand::JoinListedServer));
        CHECK_IN_GAME(lastChatLine(*game.mainMenu->lobby()) ==
                      L"Cannot join a game while hosting server.");
        CHECK_IN_GAME(game.matchState.client.get() == client);
        post(game, MenuCommand::LeaveLobby);
    });
}

// The reply a protocol client gets to a Version with `password`; 0xFF without one.
std::uint8_t loginResult(std::uint16_t port, const std::string& name, const std::string& password)
{
    // The client lives for this call only, so each password is tried on a connection of its own.
    TestClient client(port);
    client.send(test::versionFrame(name, kProtocolVersionBits, password));
    const Bytes reply = client.readUntil(MessageId::VersionReply);
    // The result is the last of the reply's 72 bytes. The size is compared first, so the empty
    // reply of a timed-out wait is never indexed.
    return reply.size() == 72 ? reply[71] : 0xFF;
}

TEST_F(MenuCommands, HostingWithAPasswordLetsInOnlyThoseWhoGiveItAndNeverSavesIt)
{
    inGame([](Game& game, std::FILE* failures) {
        const auto port = static_cast<std::uint16_t>(freePort());
        GUIMainMenu& menu = *game.mainMenu;
        menu.portEdit()->setText(std::to_wstring(port).c_str());
        menu.playerNameEdit()->setText(L"Me");
        menu.passwordEdit()->setText(L"s3cret");
        CHECK_IN_GAME(post(game, MenuCommand::HostGame));
        CHECK_IN_GAME(frameUntil(game, [&] { return ownId(game.matchState) != 0; }));
        CHECK_IN_GAME(loginResult(port, "Eve", "guess") ==
                      static_cast<std::uint8_t>(LoginResult::WrongPassword));
        // An empty password is no way round the question: it is refused like a wrong one.
        CHECK_IN_GAME(loginResult(port, "Eve", "") ==
                      static_cast<std::uint8_t>(LoginResult::WrongPassword));
        CHECK_IN_GAME(loginResult(port, "Friend", "s3cret") ==
                      static_cast<std::uint8_t>(LoginResult::Accepted));
        post(game, MenuCommand::LeaveLobby);
        CHECK_IN_GAME(post(game, MenuCommand::SaveSettings));
        std::FILE* config = std::fopen("config.xml", "rb");
        CHECK_IN_GAME(config != nullptr);
        std::string bytes;
        // A file that did not open starts the loop at EOF, so fgetc is never called on a null
        // pointer.
        for (int c = config ? std::fgetc(config) : EOF; c != EOF; c = std::fgetc(config))
            if (c != 0) // UTF-16 or UTF-32: the text's bytes without the zero bytes between
                bytes += static_cast<char>(c);
        if (config)
            std::fclose(config);
        // Finding a known word shows that the settings were written and that dropping the zero
        // bytes makes them searchable. Only then does the missing password mean something.
        CHECK_IN_GAME(bytes.find("port") != std::string::npos);
        CHECK_IN_GAME(bytes.find("s3cret") == std::string::npos);
        std::FILE* log = std::fopen("error.log", "rb");
        std::string logged;
        for (int c = log ? std::fgetc(log) : EOF; c != EOF; c = std::fgetc(log))
            logged += static_cast<char>(c);
        if (log)
            std::fclose(log);
        // Without a log file the text is empty, which meets this check too.
        CHECK_IN_GAME(logged.find("s3cret") == std::string::npos);
    });
}

// A listed server that answers "Wrong password" makes the game ask for it; the answer joins
// it again, with the address the list gave.
TEST_F(MenuCommands, AListedServerThatRefusesThePasswordAsksForIt)
{
    inGame([](Game& game, std::FILE* failures) {
        const auto port = static_cast<std::uint16_t>(freePort());
        GameServer server("private", port, 8, true);
        server.setPassword("s3cret");
        server.start(true);
        // The game joins right after this, so the server must already be listening.
        CHECK_IN_GAME(server.waitForListener(std::chrono::seconds(20)) ==
                      GameServer::ListenerState::Listening);
        GUIMainMenu& menu = *game.mainMenu;
        menu.playerNameEdit()->setText(L"Me");
        const std::string address = "127.0.0.1:" + std::to_string(port);
        menu.serverList()->addServerRow("private", "0", "8", "0.900000", address.c_str());
        // JoinListedServer takes its address from the selected row.
        menu.serverList()->table()->setSelected(0);
        CHECK_IN_GAME(post(game, MenuCommand::JoinListedServer));
        CHECK_IN_GAME(frameUntil(game, [&] { return menu.passwordPrompt() != nullptr; }));
        irr::gui::IGUIWindow* prompt = menu.passwordPrompt();
        // The check above has already recorded the failure; the rest would use the missing window.
        if (prompt == nullptr)
            return;
        // Either line may be the last one, depending on whether the closed connection was noted
        // after the refusal.
        CHECK_IN_GAME(lastChatLine(*menu.lobby()).find(L"Wrong password") != std::wstring::npos ||
                      lastChatLine(*menu.lobby()).find(L"Disconnected") != std::wstring::npos);
        auto* box = static_cast<irr::gui::IGUIEditBox*>(
            prompt->getElementFromId(menu_id::kPasswordPromptBox, true));
        CHECK_IN_GAME(box != nullptr && box->isPasswordBox());
        box->setText(L"s3cret");
        irr::SEvent click{};
        click.EventType = irr::EET_GUI_EVENT;
        click.GUIEvent.Caller = prompt->getElementFromId(menu_id::kPasswordJoin, true);
        click.GUIEvent.EventType = irr::gui::EGET_BUTTON_CLICKED;
        // The button passes the event up through its parents, so the window handles it as a real
        // click.
        click.GUIEvent.Caller->OnEvent(click);
        // The answer closes the window, so prompt and box must not be used from here on.
        CHECK_IN_GAME(menu.passwordPrompt() == nullptr);
        CHECK_IN_GAME(std::wstring(menu.passwordEdit()->getText()) == L"s3cret");
        CHECK_IN_GAME(frameUntil(game, [&] { return ownId(game.matchState) != 0; }));
        // Exactly one player shows that the refused attempt left no entry behind.
        CHECK_IN_GAME(server.players().size() == 1u && server.players()[0].name == "Me");
        post(game, MenuCommand::LeaveLobby);
        server.stop();
    });
}

// Quitting has to do the work of a leave as well, which is why no LeaveLobby follows. The protocol
// client sees the hosted server go when its connection closes.
TEST_F(MenuCommands, QuittingWhileConnectedLeavesTheMatch)
{
    inGame([](Game& game, std::FILE* failures) {
        LiveLobby live(game, true);
        CHECK_IN_GAME(live.ready);
        CHECK_IN_GAME(post(game, MenuCommand::QuitGame));
        CHECK_IN_GAME(game.quit && !game.mainMenu->menuActive);
        CHECK_IN_GAME(!game.matchState.connected && !game.matchState.hosting);
        CHECK_IN_GAME(live.other->waitClosed());
    });
}

} // namespace
} // namespace fbz
