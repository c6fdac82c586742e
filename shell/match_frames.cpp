/*
 * Turns one frame from the server into changes of the match state plus a MatchEffects for the
 * caller to carry out. applyFrame first checks that the frame is exactly one known message, then
 * uses the id byte as an index into kActions and calls the handler found there. Handlers read the
 * body through the net readers, change MatchState directly, and put chat lines, replies and
 * highway updates into the effects. The size check has to come first, because the readers get a
 * bare pointer and no length.
 */
#include "shell/match_frames.h"

#include "shell/lobby_choices.h"

#include "gameplay/match_hooks.h"
#include "net/score_record.h"
#include "persistence/code_page_text.h"

#include <array>

namespace fbz
{
namespace
{

// A release is sent as the fret plus kFretReleasedOffset, so the highest valid byte is the release
// of fret kFretCount - 1.
constexpr std::uint8_t kHighestFretEvent = kFretReleasedOffset + kFretCount - 1;

// A received message (its id byte first), who sent it (0: the server) and where its song is
// looked up.
struct Received {
    std::uint8_t sender;
    // Points into the caller's frame, so a Received must not outlive the applyFrame call that
    // built it.
    const std::uint8_t* message;
    const SongLookup& songs;
};

std::wstring nameOf(const MatchState& state, std::uint8_t id)
{
    return wideName(playerName(state, id));
}

// A ready mark from the server or a peer; a player without the lobby song stays unready,
// and the log says why.
void receiveReady(PlayerRecord& record, bool ready, MatchEffects& effects)
{
    if (!markReady(record, ready))
        addChat(effects, kRefusedReadyLine);
}

void onScoreReport(const Received& in, MatchState&, MatchEffects& effects)
{
    ScoreUpdate update;
    update.player = in.sender;
    update.record = readScore(in.message);
    // Set on each report: true from a streak of 1, false at 0, so a broken streak turns the stem
    // down again. Whether the song is cooperative is checked when the effect is carried out.
    effects.otherStemAudible = update.record.streak > 0;
    effects.score = update;
    effects.lobbyTouched = false;
}

void onEndOfSongReport(const Received& in, MatchState& state, MatchEffects& effects)
{
    const ScoreRecord record = readScore(in.message);
    const std::wstring name = nameOf(state, in.sender);
    // Logged for the server's id as well; only the results update below is withheld from it.
    addChat(
        effects, L"%ls: Score: %d Accuracy: %f",
        {name.c_str(), truncatedScore(record.score), accuracyPercent(record.hits, record.judged)});
    // The server's own id sends notices, never results.
    if (in.sender == kServerId)
        return;
    ReportedResult result;
    result.player = in.sender;
    result.name = name;
    result.record = record;
    effects.result = result;
}

void onText(const Received& in, MatchState& state, MatchEffects& effects)
{
    const std::wstring text = toWide(readText(in.message).c_str());
    const std::wstring name = nameOf(state, in.sender);
    // The player's text goes in as an argument, not as the format, so a percent sign in it is not
    // read as a conversion.
    addChat(effects, L"%ls: %ls", {name.c_str(), text.c_str()});
}

void onFretEvent(const Received& in, MatchState&, MatchEffects& effects)
{
    // Cleared before the range check, so a value that is refused does not rebuild the lobby
    // either.
    effects.lobbyTouched = false;
    const std::uint8_t value = readByteValue(in.message);
    if (value > kHighestFretEvent)
        return;
    // Value 2 presses fret 2, and kFretReleasedOffset + 2 releases it.
    const bool pressed = value < kFretReleasedOffset;
    effects.fret =
        FretPress{in.sender,
                  static_cast<std::size_t>(pressed ? value : value - kFretReleasedOffset), pressed};
}

void onVersionReply(const Received& in, MatchState& state, MatchEffects&)
{
    const VersionReplyFields reply = readVersionReply(in.message);
    // Only noted here; handleReceivedFrames puts the question to the player, and only for a server
    // joined from the list.
    if (reply.result == static_cast<std::uint8_t>(LoginResult::WrongPassword))
        state.passwordRefused = true;
    // A record made since this connection began holds what the player chose before the reply
    // was handled (a song started alone right after connecting): its instrument stays.
    const auto known = state.players.find(reply.clientId);
    // Read before upsertPlayer, which is handed an instrument in either case; a player without a
    // record starts on kGuitar.
    const std::int32_t instrument =
        known != state.players.end() ? known->second.instrument : kGuitar;
    state.loggedInAs = reply.clientId;
    upsertPlayer(state, reply.clientId, reply.name, instrument);
}

void onPlayerInfo(const Received& in, MatchState& state, MatchEffects& effects)
{
    const PlayerInfoFields info = readPlayerInfo(in.message);
    PlayerRecord* record = upsertPlayer(state, info.clientId, info.name, info.instrument);
    // Without a record the rest is skipped: no line is logged and the leader stays who it was.
    if (record == nullptr)
        return;
    const std::wstring name = wideName(record->name);
    addChat(effects, L">%ls connected", {name.c_str()});
    // Must precede the ready mark, which is refused for a player without the lobby song.
    record->hasSong = info.hasSong != 0;
    receiveReady(*record, info.ready != 0, effects);
    if (info.isLeader != 0) {
        state.leaderId = info.clientId;
        addChat(effects, L">%ls is the Lobby Leader", {name.c_str()});
    }
    // Comes after the leader is settled, so a leader named by this same message counts. The lookup
    // covers a leader whose own record has not arrived yet.
    if (state.gameMode == kCompetitive && state.players.count(state.leaderId) != 0)
        record->instrument = leaderInstrument(state);
}

void onPlayerLeft(const Received& in, MatchState& state, MatchEffects& effects)
{
    const std::uint8_t id = readByteValue(in.message);
    // Taken before removePlayer, while the record that holds the name still exists.
    const std::wstring name = nameOf(state, id);
    addChat(effects, L">%ls disconnected", {name.c_str()});
    removePlayer(state, id);
    // The song goes on without the player's highway.
    effects.departed = id;
}

void onReady(const Received& in, MatchState& state, MatchEffects& effects)
{
    if (PlayerRecord* record = playerRecord(state, in.sender))
        receiveReady(*record, readByteValue(in.message) != 0, effects);
}

void onLobbyLeader(const Received& in, MatchState& state, MatchEffects& effects)
{
    const std::uint8_t id = readByteValue(in.message);
    state.leaderId = id;
    const std::wstring name = nameOf(state, id);
    addChat(effects, L">%ls is the new Lobby Leader", {name.c_str()});
}

void onSongSelected(const Received& in, MatchState& state, MatchEffects& effects)
{
    const SongSelectedFields selected = readSongSelected(in.message);
    state.difficulty = selected.difficulty;
    state.songId = selected.songId;
    // Ready marks were given for the previous song and do not carry over to this one.
    clearReady(state);
    if (PlayerRecord* leader = playerRecord(state, in.sender))
        leader->hasSong = true;
    const LocalSong song = in.songs(selected.songId);
    const std::wstring name = wideName(selected.name.c_str());
    // The local title wins; the name from the message serves when the song is not here or its
    // song.ini has no title.
    state.lobbySong.text = song.found && !song.title.empty() ? song.title : name;
    state.lobbySong.difficulty = selected.difficulty;
    // A song the player has but cannot play says why instead.
    const bool playable = song.found && song.unplayable == nullptr;
    if (playable) {
        offerSongInstruments(state, song, selected.difficulty);
        takeOfferedInstrument(state, effects);
    } else if (song.found) {
        const std::wstring line = L">" + toWide(song.unplayable);
        addChat(effects, L"%ls", {line.c_str()});
    } else {
        addChat(effects, L">Song not found. If you have the song, open it manually.");
    }
    // Runs after the sender's mark above, so if this player chose the song, the result of the
    // local check is what stays.
    if (PlayerRecord* own = ownRecord(state))
        own->hasSong = playable;
    // Sent in all three cases: a missing song and an unplayable one both answer 0.
    addByteReply(effects, MessageId::FileCheck, playable ? 1 : 0);
}

void onFileCheck(const Received& in, MatchState& state, MatchEffects&)
{
    if (PlayerRecord* record = playerRecord(state, in.sender))
        record->hasSong = readByteValue(in.message) != 0;
}

void onInstrument(const Received& in, MatchState& state, MatchEffects&)
{
    if (PlayerRecord* record = playerRecord(state, in.sender))
        record->instrument = readIntValue(in.message);
    // In a competitive match the leader's instrument applies to the others, so it is applied again
    // after a change by anyone.
    if (state.gameMode == kCompetitive)
        applyLeaderInstrument(state);
}

// Only the two modes there are change the mode; another number changes nothing.
void onGameMode(const Received& in, MatchState& state, MatchEffects& effects)
{
    const std::int32_t mode = readIntValue(in.message);
    // Also guards the index into kGameModeNames below.
    if (mode != kCompetitive && mode != kCooperative)
        return;
    state.gameMode = mode;
    addChat(effects, L">Game mode changed to %ls", {kGameModeNames[mode]});
    const bool cooperative = mode == kCooperative;
    state.lobbySong.instrumentChoice = cooperative;
    if (!cooperative)
        applyLeaderInstrument(state);
}

void onStartGame(const Received&, MatchState& state, MatchEffects& effects)
{
    effects.start = MatchStart::WaitForGo;
    clearReady(state);
}

void onSynchStart(const Received&, MatchState&, MatchEffects& effects)
{
    effects.start = MatchStart::Go;
}

using FrameHandler = void (*)(const Received& in, MatchState& state, MatchEffects& effects);

// The row number is the message id, so dispatch is a plain index; the id field is there for
// inIdOrder to check the table against.
struct FrameAction {
    MessageId id;
    FrameHandler handle; // none for the kinds the server never sends a client
};

using M = MessageId;
constexpr std::array<FrameAction, kClientHighestMessageId + 1> kActions = {{
    {M::ScoreReport, onScoreReport},   {M::EndOfSongReport, onEndOfSongReport},
    {M::CoopResult, nullptr},          {M::TextMessage, onText},
    {M::Reserved4, nullptr},           {M::Version, nullptr},
    {M::Reserved6, nullptr},           {M::Reserved7, nullptr},
    {M::Reserved8, nullptr},           {M::FretEvent, onFretEvent},
    {M::VersionReply, onVersionReply}, {M::PlayerInfo, onPlayerInfo},
    {M::PlayerLeft, onPlayerLeft},     {M::Ready, onReady},
    {M::LobbyLeader, onLobbyLeader},   {M::SongSelected, onSongSelected},
    {M::FileCheck, onFileCheck},       {M::Instrument, onInstrument},
    {M::GameMode, onGameMode},         {M::StartGame, onStartGame},
    {M::SynchStart, onSynchStart},
}};

// Catches a forgotten row as well as a swapped one: rows left out at the end are zero-filled, and
// id 0 does not match their index.
constexpr bool inIdOrder()
{
    for (std::size_t index = 0; index < kActions.size(); ++index)
        if (static_cast<std::size_t>(kActions[index].id) != index)
            return false;
    return true;
}
static_assert(inIdOrder(), "one row per message kind, in id order");

bool wholeKnownMessage(const Frame& frame)
{
    // At least the sender byte and the id byte must be there before the id can be read.
    if (frame.size() < static_cast<std::size_t>(kSenderByteSize + 1))
        return false;
    const int id = frame[kSenderByteSize];
    // The id is tested first, so messageSize is asked only about kinds the client knows. The size
    // must match exactly: a longer frame is refused like a cut one.
    return id <= kClientHighestMessageId &&
           frame.size() == static_cast<std::size_t>(kSenderByteSize + messageSize(id));
}

} // namespace

MatchEffects applyFrame(MatchState& state, const Frame& frame, const SongLookup& songs)
{
    MatchEffects effects;
    // These default effects still have lobbyTouched set, so the caller rebuilds the lobby from an
    // unchanged state.
    if (!wholeKnownMessage(frame))
        return effects;
    const Received in{frame[0], frame.data() + kSenderByteSize, songs};
    // The index is in range because wholeKnownMessage has bounded the id. A kind without a handler
    // ends like a refused frame.
    if (const FrameHandler handle = kActions[in.message[0]].handle)
        handle(in, state, effects);
    return effects;
}

} // namespace fbz
