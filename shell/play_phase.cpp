// The play phase: the match's song becomes a chart, four streams, the highways and the
// in-game receiver; a network match waits for the server's go; the song plays; the
// highscore is stored and the result reported; the menus come back.
#include "shell/client_match_hooks.h"
#include "shell/game.h"
#include "shell/main_event_receiver.h"
#include "shell/match_state.h"
#include "shell/results_timeline.h"

#include "charts/chart.h"
#include "charts/section_markers.h"
#include "charts/song_chart.h"
#include "charts/song_folder.h"
#include "gameplay/in_game_event_receiver.h"
#include "gameplay/pause_menu.h"
#include "gameplay/play_screen.h"
#include "gameplay/play_setup.h"
#include "gameplay/play_song.h"
#include "gameplay/song_setup.h"
#include "gameplay/song_state.h"
#include "gameplay/stage.h"
#include "menus/game_lobby.h"
#include "menus/gui_dir_open_dialog.h"
#include "menus/gui_main_menu.h"
#include "menus/gui_results_screen.h"
#include "menus/hit_timing.h"
#include "menus/menu_command.h"
#include "menus/song_results.h"
#include "net/messages.h"
#include "net/score_record.h"
#include "persistence/code_page_text.h"
#include "persistence/song_database.h"
#include "platform/log/log_sink.h"
#include "platform/sound/sound_stream.h"

#include <irrlicht.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cwchar>
#include <memory>
#include <string>

namespace fbz
{
namespace
{

// Seconds a match waits for the server's go before asking again, every frame from then on.
constexpr std::time_t kSynchResendSeconds = 10;
constexpr double kMillisecondsPerSecond = 1000.0;

// What the play phase loads for one song and releases when it ends.
struct LoadedSong {
    char directory[kPathSize] = {};
    std::unique_ptr<Chart> chart;
    std::unique_ptr<SoundStream> rhythm, guitar, song, drums;
    SoundStream* playerStem = nullptr;
    SoundStream* otherStem = nullptr;
    bool cooperative = false;
    // Each stem's file, beside it; empty for a stem the folder does not have.
    std::string rhythmPath, guitarPath, songPath, drumsPath;
    bool practising = false;
    PracticeLoop practiceLoop;
};

MatchState& match(Game& game)
{
    return game.matchState;
}

GameLobby& lobby(Game& game)
{
    return *game.mainMenu->lobby();
}

void send(Game& game, const Message& message)
{
    sendToServer(match(game), message);
}

void sendWatchPlay(Game& game, bool watching)
{
    Message message;
    makeByteMessage(message, MessageId::WatchPlay, watching ? 1 : 0);
    send(game, message);
}

void sendSynchStart(Game& game)
{
    Message message;
    makeEmptyMessage(message, MessageId::SynchStart);
    send(game, message);
}

bool findSongDirectory(Game& game, LoadedSong& setup)
{
    return game.mainMenu->songChooser()->songDatabase().findSongDirectory(
        match(game).songId, setup.directory, sizeof(setup.directory));
}

void clampVolume(Game& game)
{
    game.settings.volume = std::clamp(game.settings.volume, 0.0f, 1.0f);
    setMasterVolume(*game.soundSystem, game.settings.volume);
}

// Without an own record (not logged in yet) the settings' instrument stays.
void takeInstrumentAndDifficulty(Game& game)
{
    const MatchState& state = match(game);
    const auto own = state.players.find(ownId(state));
    if (own != state.players.end() && own->first != kServerId)
        game.settings.instrument = own->second.instrument;
    game.settings.difficulty = state.difficulty;
}

// Instruments and difficulties come from the network too; only the ones a chart can hold
// are looked up in it.
bool loadChart(Game& game, LoadedSong& setup)
{
    const int instrument = game.settings.instrument;
    const int difficulty = game.settings.difficulty;
    setup.chart = loadSongChart(setup.directory, difficulty);
    const bool playable = instrument >= 0 && instrument < kInstrumentCount && difficulty >= 0 &&
                          difficulty < kDifficultyCount &&
                          setup.chart->available[instrument][difficulty];
    if (!playable)
        consoleLog().write(LogStream::Output, "Song not available for this instrument/difficulty.");
    return playable;
}

// A stem the folder does not have stays an empty stream.
std::unique_ptr<SoundStream> openStem(Game& game, const std::string& path)
{
    auto stream = std::make_unique<SoundStream>(*game.soundSystem);
    if (!path.empty())
        stream->open(path.c_str(), game.settings.stream);
    return stream;
}

// The played stem is the instrument's own: guitar, or for the bass rhythm (bass when the
// song has no rhythm stem). Without it another stem drives the clock (see playSong).
void openStems(Game& game, LoadedSong& setup)
{
    const std::string directory = setup.directory;
    setup.rhythmPath = bassStemPathOf(directory);
    setup.guitarPath = stemPathOf(directory, kGuitarStem);
    setup.songPath = stemPathOf(directory, kSongStem);
    setup.drumsPath = stemPathOf(directory, kDrumsStem);
    setup.rhythm = openStem(game, setup.rhythmPath);
    setup.guitar = openStem(game, setup.guitarPath);
    setup.song = openStem(game, setup.songPath);
    setup.drums = openStem(game, setup.drumsPath);
    const bool bass = game.settings.instrument == kBass;
    setup.playerStem = bass ? setup.rhythm.get() : setup.guitar.get();
    setup.otherStem = bass ? setup.guitar.get() : setup.rhythm.get();
    // Stems as the song has them; preparePractice stretches them for a practice.
    setup.practising = false;
}

// What the highway says under "Practice": "<section> at <speed>%".
std::wstring practiceLine(const PracticeChoice& choice)
{
    return toWide(choice.section.name.c_str()) + L" at " +
           std::to_wstring(nearestPracticeSpeed(choice.speedPercent)) + L"%";
}

// A practice plays the chosen section's loop: every stem that loaded is opened again as the
// loop's piece at the practice speed.
void preparePractice(Game& game, LoadedSong& setup, const PracticeChoice& choice)
{
    setup.practiceLoop = practiceLoop(*setup.chart, choice.section, choice.speedPercent);
    const PracticeLoop& loop = setup.practiceLoop;
    const std::pair<std::unique_ptr<SoundStream>*, const std::string*> stems[] = {
        {&setup.rhythm, &setup.rhythmPath},
        {&setup.guitar, &setup.guitarPath},
        {&setup.song, &setup.songPath},
        {&setup.drums, &setup.drumsPath}};
    for (const auto& [stem, path] : stems) {
        if ((*stem)->loaded)
            (*stem)->openStretched(path->c_str(), loop.startSeconds,
                                   loop.endSeconds - loop.startSeconds, loop.speed);
    }
    game.song.banner = {L"Practice", practiceLine(choice)};
    setup.practising = true;
}

void returnToAppDirectory(Game& game)
{
    game.device->getFileSystem()->changeWorkingDirectoryTo(game.appDirectory);
}

// The receiver of the last song is replaced here; it was kept so that Escape could return
// to its song. Leaving the match from the song's menu leaves it as the lobby's Quit does.
void createInGameReceiver(Game& game)
{
    delete game.inGameReceiver;
    auto* receiver =
        new InGameEventReceiver(*game.playScreen, game.song, *game.matchHooks, [&game] {
            game.mainReceiver->OnEvent(menuCommandEvent(MenuCommand::LeaveLobby));
        });
    receiver->applyBindings(game.settings);
    game.inGameReceiver = receiver;
}

// Other players' instruments come from the network; a number that is no instrument shows a
// guitar highway.
void buildHighways(Game& game)
{
    std::vector<StagePlayer> players;
    for (const auto& [id, record] : match(game).players) {
        const bool instrument = record.instrument == kGuitar || record.instrument == kBass;
        players.push_back({id, record.name, instrument ? record.instrument : kGuitar});
    }
    buildStages(*game.playScreen, game.settings, ownId(match(game)), players);
}

bool connectionLost(Game& game)
{
    const MatchState& state = match(game);
    return !state.connected || !state.client || !state.client->running();
}

// Frames run until the server's go. A connection that ends (or is left) meanwhile would
// never bring it: the wait ends and the song is not played.
bool waitForStart(Game& game)
{
    const std::time_t waitStart = std::time(nullptr);
    while (game.waitingForStart) {
        if (connectionLost(game)) {
            game.waitingForStart = false;
            return false;
        }
        if (std::time(nullptr) - waitStart > kSynchResendSeconds)
            sendSynchStart(game);
        runFrame(false, game);
    }
    return true;
}

// The menu also gives up the keyboard focus: a button that kept it (the song chooser's OK,
// the lobby's Start) would otherwise be pressed by the strum key (Return) once the song ends
// and the menu is back, starting the song again.
void hideMenu(Game& game)
{
    game.mainMenu->setVisible(false);
    game.mainMenu->background()->setVisible(false);
    irr::gui::IGUIElement* focus = game.guiEnvironment->getFocus();
    if (focus != nullptr && (focus == game.mainMenu || game.mainMenu->isMyChild(focus)))
        game.guiEnvironment->removeFocus(focus);
}

// Single play is a match on the own one-slot server; anything else is a match with others.
bool playingAlone(const MatchState& state)
{
    return state.server && state.server->name() == kSinglePlayerServerName;
}

// The song with its pause menu over it: alone the menu stops the song, in a match it runs on.
ScoreRecord* play(Game& game, LoadedSong& loaded)
{
    SongState& song = game.song;
    song.canStop = playingAlone(match(game));
    auto* pauseMenu =
        new PauseMenu(game.guiEnvironment, game.guiEnvironment->getRootGUIElement(), song.canStop,
                      song.pause, game.playScreen->font, game.device->getTimer());
    song.pauseMenu = pauseMenu;
    game.playing = true;
    song.audioDelay = game.settings.audioDelayMs / kMillisecondsPerSecond;
    song.videoDelay = game.settings.videoDelayMs / kMillisecondsPerSecond;
    SongSetup setup;
    setup.chart = loaded.chart.get();
    setup.song = loaded.song.get();
    setup.playerStem = loaded.playerStem;
    setup.otherStem = loaded.otherStem;
    setup.drums = loaded.drums.get();
    setup.cooperative = loaded.cooperative;
    setup.showOthers = match(game).connected != 0 && game.settings.showPlayer2 > 0;
    setup.speedMultiplier = game.settings.speedMultiplier;
    ScoreRecord* result = loaded.practising
                              ? playPractice(*game.playScreen, song, setup, loaded.practiceLoop)
                              : playSong(*game.playScreen, song, setup);
    game.playing = false;
    song.pauseMenu = nullptr;
    pauseMenu->remove();
    pauseMenu->drop();
    return result;
}

int highscoreSlot(const Game& game)
{
    const std::int32_t instrument = game.settings.instrument == kGuitar ? kGuitar : kBass;
    return highscoreIndex(instrument, game.settings.difficulty);
}

// Everybody the song is played with, the local player first, before any report can arrive.
void startResults(Game& game, const LoadedSong& setup)
{
    const MatchState& state = match(game);
    const std::uint8_t own = ownId(state);
    std::vector<PlayerResult> players;
    PlayerResult local;
    local.id = own;
    local.name = toWide(game.settings.playerName);
    local.instrument = game.settings.instrument;
    local.own = true;
    players.push_back(local);
    const bool alone = playingAlone(state);
    if (!alone) {
        for (const auto& [id, record] : state.players) {
            if (id == kServerId || id == own)
                continue;
            PlayerResult other;
            other.id = id;
            other.name = wideName(record.name);
            other.instrument = record.instrument;
            players.push_back(other);
        }
    }
    startSongResults(game.songResults, resultsTitle(setup.directory), game.settings.instrument,
                     game.settings.difficulty, !alone, setup.cooperative, std::move(players));
}

void showResults(Game& game, const ScoreRecord& result, std::int32_t previousBest)
{
    SongResults& results = game.songResults;
    results.previousBest = previousBest;
    takeTimeline(results, game.song.timeline);
    results.hitTiming = summarizeHitTiming(game.playScreen->localStage->highway.hitOffsetsMs);
    recordResult(results, ownId(match(game)), toWide(game.settings.playerName), result);
    game.mainMenu->resultsScreen()->show(results);
}

// How the player's hits lay against the notes, and the audio delay they suggest, on standard
// output; the results screen shows them with a button that applies the suggestion.
void reportHitTiming(const SongResults& results)
{
    for (const std::string& text :
         {hitTimingText(results.hitTiming), audioDelaySuggestionText(results.hitTiming)}) {
        if (!text.empty())
            consoleLog().write(LogStream::Output, text);
    }
}

void reportResult(Game& game, const LoadedSong& setup, const ScoreRecord& result)
{
    const std::int32_t score = truncatedScore(result.score);
    GUIDirOpenDialog& chooser = *game.mainMenu->songChooser();
    const std::int32_t previousBest =
        chooser.songDatabase().bestScore(setup.directory, highscoreSlot(game));
    chooser.storeHighscore(setup.directory, highscoreSlot(game), score);
    showResults(game, result, previousBest);
    if (result.judged <= 0)
        return;
    const std::wstring name = toWide(game.settings.playerName);
    wchar_t line[kTextFieldSize + kNameFieldSize] = {};
    std::swprintf(line, sizeof(line) / sizeof(line[0]), L"%ls: Score: %d Accuracy: %f",
                  name.c_str(), score, accuracyPercent(result.hits, result.judged));
    Message report;
    makeScore(report, MessageId::EndOfSongReport, result);
    send(game, report);
    // The line is shown as it is, never read as a format.
    lobby(game).addChatLine(L"%ls", {line});
    reportHitTiming(game.songResults);
}

// A song quit or a match left from the song's menu keeps nothing and shows no results: alone
// the song chooser opens again; after leaving a match, the menu.
void abandonResult(Game& game)
{
    if (playingAlone(match(game)))
        game.mainMenu->reopenSongChooser();
}

void tearDown(Game& game)
{
    game.song.running = true;
    game.song.banner.clear();
    // The song's streams end with the phase; a score report that arrives later from a player
    // still finishing must not reach them.
    game.song.playerStem = nullptr;
    game.song.otherStem = nullptr;
    removeStages(*game.playScreen);
    installMainReceiver(game);
}

// A phase that ends before the song leaves no wait behind for the next one.
int endBeforePlaying(Game& game)
{
    game.waitingForStart = false;
    return 0;
}

} // namespace

int runPlayPhase(Game& game)
{
    LoadedSong setup;
    if (!findSongDirectory(game, setup))
        return endBeforePlaying(game);
    copyToField(setup.directory, game.settings.songDirectory, sizeof(game.settings.songDirectory));
    clampVolume(game);
    takeInstrumentAndDifficulty(game);
    // The chooser's practice is for this phase alone, restarts included; only a song played
    // alone is practised.
    const PracticeChoice practice = game.practice;
    game.practice = PracticeChoice();
    // Restart plays the song again from its chart and stems, as a new song; a practice
    // starts its section's first pass again.
    for (;;) {
        if (!loadChart(game, setup))
            return endBeforePlaying(game);
        game.mainMenu->songChooser()->stopPreview();
        openStems(game, setup);
        if (practice.active && playingAlone(match(game)))
            preparePractice(game, setup, practice);
        returnToAppDirectory(game);
        createInGameReceiver(game);
        buildHighways(game);
        installInGameReceiver(game);
        setup.cooperative = match(game).gameMode == kCooperative;
        sendSynchStart(game);
        if (!waitForStart(game)) {
            tearDown(game);
            return 0;
        }
        hideMenu(game);
        startResults(game, setup);
        sendWatchPlay(game, true);
        ScoreRecord* result = play(game, setup);
        if (game.song.closedInLeadIn) {
            // A window closed before the song's audio ends the game at once, with 1.
            tearDown(game);
            game.quit = true;
            return 1;
        }
        sendWatchPlay(game, false);
        const SongPause pause = game.song.pause;
        if (result != nullptr && pause.restart && !pause.abandoned) {
            tearDown(game);
            continue;
        }
        // A practice stores no highscore and reports nothing: the chooser comes back.
        if (pause.abandoned || setup.practising)
            abandonResult(game);
        else if (result != nullptr)
            reportResult(game, setup, *result);
        else
            lobby(game).addChatLine(L"An error occured while trying to play.");
        tearDown(game);
        return 1;
    }
}

} // namespace fbz
