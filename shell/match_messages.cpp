#include "shell/match_messages.h"

#include "shell/game.h"
#include "shell/match_state.h"
#include "shell/score_message.h"

#include "charts/chart.h"
#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "gameplay/key.h"
#include "gameplay/match_hooks.h"
#include "gameplay/play_screen.h"
#include "gameplay/song_state.h"
#include "gameplay/sound_stream.h"
#include "gameplay/stage.h"
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/song_results.h"
#include "net/messages.h"
#include "persistence/code_page_text.h"
#include "persistence/song_database.h"

#include <cstdio>
#include <string>

namespace fbz
{
namespace
{

constexpr float kFullVolume = 1.0f;
constexpr std::uint8_t kHighestFretEvent = kFretReleasedOffset + kFretCount - 1;

// Names travel as bytes and are shown byte for byte, each byte the character of its number.
std::wstring nameToWide(const char* name)
{
    std::wstring wide;
    for (const char* c = name; *c != '\0'; ++c)
        wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    return wide;
}

std::wstring nameOf(const MatchState& state, std::uint8_t id)
{
    return nameToWide(playerName(state, id));
}

bool competitive(GameLobby& lobby)
{
    return lobby.modeBox()->getSelected() == kCompetitive;
}

void applyStartRule(MatchState& state, GameLobby& lobby)
{
    lobby.startButton()->setEnabled(startAllowed(lobby.allReady(), ownId(state), state.leaderId));
}

// Everybody plays the leader's instrument, and every box shows it.
void applyCompetitiveRule(MatchState& state, GameLobby& lobby)
{
    const std::int32_t instrument = applyLeaderInstrument(state);
    lobby.setAllInstruments(instrument);
    lobby.showInstrument(instrument);
}

Stage* otherStage(PlayScreen& screen, std::uint8_t id)
{
    const auto found = screen.otherStages.find(id);
    return found == screen.otherStages.end() ? nullptr : found->second;
}

void onScoreReport(std::uint8_t sender, const std::uint8_t* message, MatchView& view)
{
    ScoreRecord received;
    readScoreRecord(message, received);
    if (Stage* stage = otherStage(view.screen, sender)) {
        received.kind = stage->highway.score.kind;
        stage->highway.score = received;
    }
    // In a cooperative song the other instrument's stem falls silent while its player misses.
    if (view.song.cooperative && view.song.otherStem != nullptr)
        view.song.otherStem->setVolume(received.streak > 0 ? kFullVolume : view.screen.errorVolume);
}

void onEndOfSongReport(std::uint8_t sender, const std::uint8_t* message, MatchState& state,
                       MatchView& view)
{
    const ScoreFields fields = readScore(message);
    const std::wstring name = nameOf(state, sender);
    view.lobby.addChatLine(
        L"%ls: Score: %d Accuracy: %f",
        {name.c_str(), truncatedScore(fields.score), accuracyPercent(fields.hits, fields.judged)});
    // The server's own id sends notices, never results.
    if (sender == kServerId)
        return;
    ScoreRecord record;
    readScoreRecord(message, record);
    recordResult(view.results, sender, name, record);
}

void onText(std::uint8_t sender, const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const std::wstring text = toWide(readText(message).c_str());
    const std::wstring name = nameOf(state, sender);
    view.lobby.addChatLine(L"%ls: %ls", {name.c_str(), text.c_str()});
}

void onFretEvent(std::uint8_t sender, const std::uint8_t* message, MatchView& view)
{
    const std::uint8_t value = readByteValue(message);
    Stage* stage = otherStage(view.screen, sender);
    if (value > kHighestFretEvent || stage == nullptr)
        return;
    const bool pressed = value < kFretReleasedOffset;
    const std::size_t fret = pressed ? value : value - kFretReleasedOffset;
    if (fret < stage->fretKeys.size())
        stage->fretKeys[fret]->setPressed(pressed);
}

// A player row appears once, however often the server introduces the player.
void showPlayerRow(GameLobby& lobby, std::uint8_t id, const char* name)
{
    lobby.removePlayerRow(id);
    lobby.addPlayerRow(id, nameToWide(name).c_str());
}

void onVersionReply(const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const VersionReplyFields reply = readVersionReply(message);
    if (reply.result == static_cast<std::uint8_t>(LoginResult::WrongPassword))
        state.passwordRefused = true;
    // A record made since this connection began holds what the player chose before the reply
    // was handled (a song started alone right after connecting): its instrument stays.
    const auto known = state.players.find(reply.clientId);
    const std::int32_t instrument =
        known != state.players.end() ? known->second.instrument : kGuitar;
    const PlayerRecord* record = upsertPlayer(state, reply.clientId, reply.name, instrument);
    if (record == nullptr)
        return;
    showPlayerRow(view.lobby, reply.clientId, record->name);
    view.lobby.setPlayerReady(reply.clientId, false);
}

void onPlayerInfo(const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const PlayerInfoFields info = readPlayerInfo(message);
    PlayerRecord* record = upsertPlayer(state, info.clientId, info.name, info.instrument);
    if (record == nullptr)
        return;
    const std::wstring name = nameToWide(record->name);
    view.lobby.addChatLine(L">%ls connected", {name.c_str()});
    showPlayerRow(view.lobby, info.clientId, record->name);
    view.lobby.setFilecheck(info.clientId, info.hasSong != 0);
    view.lobby.setPlayerReady(info.clientId, info.ready != 0);
    view.lobby.setPlayerInstrument(info.clientId, info.instrument);
    if (info.isLeader != 0) {
        state.leaderId = info.clientId;
        view.lobby.addChatLine(L">%ls is the Lobby Leader", {name.c_str()});
        view.lobby.leaderNameText()->setText(name.c_str());
    }
    if (competitive(view.lobby)) {
        const auto leader = state.players.find(state.leaderId);
        if (leader != state.players.end())
            view.lobby.setPlayerInstrument(info.clientId, leader->second.instrument);
    }
}

void onPlayerLeft(const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const std::uint8_t id = readByteValue(message);
    const std::wstring name = nameOf(state, id);
    view.lobby.addChatLine(L">%ls disconnected", {name.c_str()});
    if (id != kServerId)
        state.players.erase(id);
    view.lobby.removePlayerRow(id);
    forgetPlayer(view.results, id);
    // The song goes on without the player's highway.
    if (Stage* stage = otherStage(view.screen, id))
        stage->setVisible(false);
    applyStartRule(state, view.lobby);
}

void onReady(std::uint8_t sender, const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const std::uint8_t ready = readByteValue(message);
    const auto record = state.players.find(sender);
    if (record != state.players.end() && sender != kServerId)
        record->second.ready = ready;
    view.lobby.setPlayerReady(sender, ready != 0);
    applyStartRule(state, view.lobby);
}

void onLobbyLeader(const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const std::uint8_t id = readByteValue(message);
    state.leaderId = id;
    const std::wstring name = nameOf(state, id);
    view.lobby.addChatLine(L">%ls is the new Lobby Leader", {name.c_str()});
    view.lobby.leaderNameText()->setText(name.c_str());
    const bool leading = id == ownId(state);
    view.lobby.localIsLeader = leading;
    view.lobby.modeBox()->setEnabled(leading);
}

void onSongSelected(std::uint8_t sender, const std::uint8_t* message, MatchState& state,
                    MatchView& view)
{
    const SongSelectedFields song = readSongSelected(message);
    state.difficulty = song.difficulty;
    state.songId = song.songId;
    clearReadyForNewSong(state, view.lobby);
    view.lobby.setFilecheck(sender, true);
    char directory[kPathSize] = {};
    bool found = view.songs.findSongDirectory(song.songId, directory, sizeof(directory));
    const std::wstring name = nameToWide(song.name.c_str());
    view.lobby.showLobbySong(found ? lobbySongText(directory, name).c_str() : name.c_str(),
                             song.difficulty);
    // A song the player has but cannot play says why instead.
    const char* reason = nullptr;
    if (found) {
        Chart chart(chartPathOf(directory));
        scanAvailability(chart);
        reason = whySongCannotPlay(directory, chart);
        found = reason == nullptr;
    }
    Message fileCheck;
    makeByteMessage(fileCheck, MessageId::FileCheck, found ? 1 : 0);
    if (found) {
        offerSongInstruments(directory, song.difficulty, view.lobby);
        takeOfferedInstrument(state, view.lobby);
    } else if (reason != nullptr) {
        const std::wstring line = L">" + toWide(reason);
        view.lobby.addChatLine(L"%ls", {line.c_str()});
    } else {
        view.lobby.addChatLine(L">Song not found. If you have the song, open it manually.");
    }
    view.lobby.setFilecheck(ownId(state), found);
    sendToServer(state, fileCheck);
}

void onFileCheck(std::uint8_t sender, const std::uint8_t* message, MatchState& state,
                 MatchView& view)
{
    const std::uint8_t hasSong = readByteValue(message);
    const auto record = state.players.find(sender);
    if (record != state.players.end() && sender != kServerId)
        record->second.hasSong = hasSong;
    view.lobby.setFilecheck(sender, hasSong != 0);
}

void onInstrument(std::uint8_t sender, const std::uint8_t* message, MatchState& state,
                  MatchView& view)
{
    const std::int32_t instrument = readIntValue(message);
    view.lobby.setPlayerInstrument(sender, instrument);
    const auto record = state.players.find(sender);
    if (record != state.players.end() && sender != kServerId)
        record->second.instrument = instrument;
    if (competitive(view.lobby))
        applyCompetitiveRule(state, view.lobby);
}

// Only the two modes there are change the mode box; another number changes nothing.
void onGameMode(const std::uint8_t* message, MatchState& state, MatchView& view)
{
    const std::int32_t mode = readIntValue(message);
    if (mode != kCompetitive && mode != kCooperative)
        return;
    irr::gui::IGUIComboBox* modeBox = view.lobby.modeBox();
    modeBox->setSelected(mode);
    view.lobby.addChatLine(L">Game mode changed to %ls",
                           {modeBox->getItem(static_cast<irr::u32>(mode))});
    const bool cooperative = mode == kCooperative;
    view.lobby.instrumentBox()->setEnabled(cooperative);
    if (!cooperative)
        applyCompetitiveRule(state, view.lobby);
}

void onStartGame(MatchState& state, MatchView& view)
{
    view.waitingForStart = true;
    stopSong(view.song);
    view.menuActive = false;
    const auto own = state.players.find(ownId(state));
    if (own != state.players.end() && own->first != kServerId)
        own->second.ready = 0;
    view.lobby.clearReadyMarks();
}

bool wholeKnownMessage(const Frame& frame)
{
    if (frame.size() < static_cast<std::size_t>(kSenderByteSize + 1))
        return false;
    const int id = frame[kSenderByteSize];
    return id <= kClientHighestMessageId &&
           frame.size() == static_cast<std::size_t>(kSenderByteSize + messageSize(id));
}

} // namespace

std::wstring lobbySongText(const std::string& directory, const std::wstring& name)
{
    const SongInfo info = readSongIni(directory);
    if (info.name[0] == '\0')
        return name;
    std::wstring text = wideFromUtf8(info.name);
    if (info.artist[0] != '\0')
        text += L" - " + wideFromUtf8(info.artist);
    return text;
}

// The instrument box is filled for a difficulty the chart can have; another one leaves the
// box as it was.
void offerSongInstruments(const std::string& directory, std::int32_t difficulty, GameLobby& lobby)
{
    if (difficulty < 0 || difficulty >= kDifficultyCount)
        return;
    Chart chart(chartPathOf(directory));
    scanAvailability(chart);
    lobby.setSongInstruments(difficulty, chart.available);
}

void clearReadyForNewSong(MatchState& state, GameLobby& lobby)
{
    for (auto& entry : state.players)
        entry.second.ready = 0;
    lobby.clearReadyMarks();
}

void takeOfferedInstrument(MatchState& state, GameLobby& lobby)
{
    if (competitive(lobby)) {
        applyCompetitiveRule(state, lobby);
        return;
    }
    const std::int32_t instrument = lobby.selectedInstrument();
    const auto own = state.players.find(ownId(state));
    if (instrument < 0 || own == state.players.end() || own->first == kServerId)
        return;
    own->second.instrument = instrument;
    Message chosen;
    makeIntMessage(chosen, MessageId::Instrument, instrument);
    sendToServer(state, chosen);
}

void handleMessage(const Frame& frame, MatchState& state, MatchView& view)
{
    if (!wholeKnownMessage(frame))
        return;
    const std::uint8_t sender = frame[0];
    const std::uint8_t* message = frame.data() + kSenderByteSize;
    switch (static_cast<MessageId>(message[0])) {
    case MessageId::ScoreReport:
        onScoreReport(sender, message, view);
        break;
    case MessageId::EndOfSongReport:
        onEndOfSongReport(sender, message, state, view);
        break;
    case MessageId::TextMessage:
        onText(sender, message, state, view);
        break;
    case MessageId::FretEvent:
        onFretEvent(sender, message, view);
        break;
    case MessageId::VersionReply:
        onVersionReply(message, state, view);
        break;
    case MessageId::PlayerInfo:
        onPlayerInfo(message, state, view);
        break;
    case MessageId::PlayerLeft:
        onPlayerLeft(message, state, view);
        break;
    case MessageId::Ready:
        onReady(sender, message, state, view);
        break;
    case MessageId::LobbyLeader:
        onLobbyLeader(message, state, view);
        break;
    case MessageId::SongSelected:
        onSongSelected(sender, message, state, view);
        break;
    case MessageId::FileCheck:
        onFileCheck(sender, message, state, view);
        break;
    case MessageId::Instrument:
        onInstrument(sender, message, state, view);
        break;
    case MessageId::GameMode:
        onGameMode(message, state, view);
        break;
    case MessageId::StartGame:
        onStartGame(state, view);
        break;
    case MessageId::SynchStart:
        view.waitingForStart = false;
        break;
    default:
        break;
    }
}

MatchView matchView(Game& game)
{
    return MatchView{*game.mainMenu->lobby(),
                     *game.playScreen,
                     game.song,
                     game.mainMenu->songChooser()->songDatabase(),
                     game.waitingForStart,
                     game.mainMenu->menuActive,
                     game.songResults};
}

bool handleReceivedFrames(Game& game)
{
    if (!game.matchState.connected || !game.matchState.client)
        return false;
    MatchView view = matchView(game);
    bool handled = false;
    while (std::optional<Frame> frame = game.matchState.client->takeReceived()) {
        handleMessage(*frame, game.matchState, view);
        handled = true;
    }
    MatchState& state = game.matchState;
    if (state.passwordRefused && state.joinedFromList) {
        state.passwordRefused = false;
        GUIMainMenu& menu = *game.mainMenu;
        menu.askForPassword(std::wstring(menu.ipEdit()->getText()) + L":" +
                            menu.portEdit()->getText());
        handled = true;
    }
    return handled;
}

} // namespace fbz
