/*
 * Connects the match state to the running game. handleReceivedFrames takes waiting frames from the
 * client one at a time; handleMessage passes each to applyFrame, and carryOut then performs the
 * effects on the lobby, highways, results and song. The lobby window is filled from a LobbyView
 * computed afresh from the state, so it holds no match data of its own that must be kept in step.
 * Song lookups go the other way: applyFrame calls back into localSong, which finds the folder and
 * reads its song.ini and chart.
 */
#include "shell/match_messages.h"

#include "shell/game.h"
#include "shell/match_frames.h"
#include "shell/match_state.h"

#include "charts/chart.h"
#include "charts/song_folder.h"
#include "charts/song_ini.h"
#include "gameplay/key.h"
#include "gameplay/play_screen.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/song_results.h"
#include "persistence/song_database.h"
#include "platform/sound/sound_stream.h"

#include <algorithm>
#include <string>

namespace fbz
{
namespace
{

constexpr float kFullVolume = 1.0f;

// Null for an id that has no highway on the screen, so updates for such a player are dropped by
// the callers.
Stage* otherStage(PlayScreen& screen, std::uint8_t id)
{
    const auto found = screen.otherStages.find(id);
    return found == screen.otherStages.end() ? nullptr : found->second;
}

void updateHighways(const MatchEffects& effects, PlayScreen& screen, SongState& song)
{
    if (effects.score) {
        if (Stage* stage = otherStage(screen, effects.score->player))
            stage->highway.score = effects.score->record;
    }
    // A broken streak lowers the stem to the error volume instead of stopping it, so it stays in
    // step with the song.
    if (effects.otherStemAudible && song.cooperative && song.otherStem != nullptr)
        song.otherStem->setVolume(*effects.otherStemAudible ? kFullVolume : screen.errorVolume);
    if (effects.fret) {
        Stage* stage = otherStage(screen, effects.fret->player);
        // The highway may have fewer keys than the frame format allows frets, so the index is
        // checked here again.
        if (stage != nullptr && effects.fret->fret < stage->fretKeys.size())
            stage->fretKeys[effects.fret->fret]->setPressed(effects.fret->pressed);
    }
    if (effects.departed)
        if (Stage* stage = otherStage(screen, *effects.departed))
            stage->setVisible(false);
}

} // namespace

void carryOut(const MatchEffects& effects, MatchState& state, MatchView& view)
{
    // The lines are already formatted and go through %ls, so a percent sign in a name or text is
    // shown as it is.
    for (const std::wstring& line : effects.chat)
        view.lobby.addChatLine(L"%ls", {line.c_str()});
    for (const Message& message : effects.replies)
        sendToServer(state, message);
    updateHighways(effects, view.screen, view.song);
    if (effects.result)
        recordResult(view.results, effects.result->player, effects.result->name,
                     effects.result->record);
    if (effects.departed)
        forgetPlayer(view.results, *effects.departed);
    // WaitForGo stops whatever song is playing and ends the menu, while Go only lifts the wait;
    // the two arrive as separate messages.
    switch (effects.start) {
    case MatchStart::WaitForGo:
        view.waitingForStart = true;
        stopSong(view.song);
        view.menuActive = false;
        break;
    case MatchStart::Go:
        view.waitingForStart = false;
        break;
    case MatchStart::None:
        break;
    }
    if (effects.lobbyTouched)
        showLobby(state, view.lobby);
}

LobbyView lobbyView(const MatchState& state)
{
    LobbyView view;
    for (const std::uint8_t id : state.lobbyRows) {
        // Rows keep the order of lobbyRows; an id without a record gets no row.
        const auto record = state.players.find(id);
        if (record == state.players.end())
            continue;
        const PlayerRecord& player = record->second;
        view.rows.push_back(
            {id, wideName(player.name), player.instrument, player.ready, player.hasSong});
    }
    const std::uint8_t own = ownId(state);
    view.gameMode = state.gameMode;
    // leaderId equals kServerId while no player leads, which is shown as a dash below. Without the
    // first test, an own id of kServerId would match it and offer the choice.
    view.modeChoice = own != kServerId && own == state.leaderId;
    view.leaderName =
        state.leaderId == kServerId ? L"-" : wideName(playerName(state, state.leaderId));
    view.songName = state.lobbySong.text;
    view.difficulty = state.lobbySong.difficulty;
    view.instruments = state.lobbySong.offered;
    view.instrument = shownInstrument(state);
    view.instrumentChoice = state.lobbySong.instrumentChoice;
    view.startAllowed = startAllowed(state);
    return view;
}

void showLobby(const MatchState& state, GameLobby& lobby)
{
    lobby.show(lobbyView(state));
}

// The lobby names a song by its song.ini title and artist ("Title - Artist", or the title
// alone).
LocalSong localSongAt(const std::string& directory)
{
    LocalSong song;
    song.found = true;
    const SongInfo info = readSongIni(directory);
    // Without a name the title stays empty even if there is an artist, and onSongSelected then
    // shows the name from the message.
    if (info.name[0] != '\0') {
        song.title = wideFromUtf8(info.name);
        if (info.artist[0] != '\0')
            song.title += L" - " + wideFromUtf8(info.artist);
    }
    Chart chart(chartPathOf(directory));
    scanAvailability(chart);
    // Copied as one flat run of kInstrumentCount * kDifficultyCount flags, which relies on both
    // grids having the same row length.
    std::copy(&chart.available[0][0], &chart.available[0][0] + kInstrumentCount * kDifficultyCount,
              &song.available[0][0]);
    // Kept as a bare pointer and read after chart is destroyed, so the text must not live inside
    // chart.
    song.unplayable = whySongCannotPlay(directory, chart);
    return song;
}

LocalSong localSong(SongDatabase& songs, std::uint32_t songId)
{
    char directory[kPathSize] = {};
    if (!songs.findSongDirectory(songId, directory, sizeof(directory)))
        return LocalSong{};
    return localSongAt(directory);
}

void handleMessage(const Frame& frame, MatchState& state, MatchView& view)
{
    // Files are read only if a handler calls the lookup, as onSongSelected does. The lambda holds
    // view by reference and is used only during this call.
    const MatchEffects effects = applyFrame(
        state, frame, [&view](std::uint32_t songId) { return localSong(view.songs, songId); });
    carryOut(effects, state, view);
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

// Returns whether anything was handled, which runFrame uses to keep the menu drawing.
bool handleReceivedFrames(Game& game)
{
    if (!game.matchState.connected || !game.matchState.client)
        return false;
    MatchView view = matchView(game);
    bool handled = false;
    // Empties the queue in one call, so several messages that arrive between two frames are
    // applied in order before the next drawing.
    while (std::optional<Frame> frame = game.matchState.client->takeReceived()) {
        handleMessage(*frame, game.matchState, view);
        handled = true;
    }
    MatchState& state = game.matchState;
    // Cleared before asking, so one refusal brings one question. After a join by address the flag
    // just stays set until connectClient resets it.
    if (state.passwordRefused && state.joinedFromList) {
        state.passwordRefused = false;
        GUIMainMenu& menu = *game.mainMenu;
        // Built from the page's address and port boxes as address:port; joinWithPassword later
        // reads the same boxes.
        menu.askForPassword(std::wstring(menu.ipEdit()->getText()) + L":" +
                            menu.portEdit()->getText());
        handled = true;
    }
    return handled;
}

} // namespace fbz
