/*
 * Takes the complete frames out of a connection's receive buffer and carries out the action the
 * table holds for each message kind. An action may change the slot, change the shared lobby state,
 * log and relay, and its outcome tells the loop whether to go on with that connection. Relays work
 * on the frame still at the front of the buffer, so a frame is consumed after its action has run.
 * The leader's choices are stored as well as relayed, because a later login is sent them. A match
 * begins through StartGame, then the SynchStart messages, and an EndOfSongReport ends it.
 */
#include "server/game_server.h"

#include "net/frame_extraction.h"
#include "net/wire_codec.h"

#include <array>
#include <cstring>
#include <sstream>

namespace fbz
{

// What the server does with each message kind, indexed by id. Every kind except Version
// needs a login first; relays send the frame at the front of the receive buffer.
struct GameServer::MessageAction {
    // The lookup goes by the row's position and does not read this field.
    MessageId id;
    const char* name;
    FrameOutcome (GameServer::*handle)(ClientSlot& slot, const std::uint8_t* message);
};

// Rows must stay in the numeric order of their ids: Reserved6 is found at index 6 because six rows
// stand before it. The index is not checked here, so id must be below kMessageKindCount.
const GameServer::MessageAction& GameServer::actionFor(std::uint8_t id)
{
    using M = MessageId;
    static const std::array<MessageAction, kMessageKindCount> actions = {{
        {M::ScoreReport, "ScoreReport", &GameServer::relayFrameToWatchers},
        {M::EndOfSongReport, "EndOfSongReport", &GameServer::endOfSong},
        {M::CoopResult, "CoopResult", &GameServer::relayFrameToWatchers},
        {M::TextMessage, "TextMessage", &GameServer::chat},
        {M::Reserved4, "reserved 4", &GameServer::relayFrameToOthers},
        {M::Version, "Version", &GameServer::login},
        {M::Reserved6, "reserved 6", &GameServer::relayFrameToOthers},
        {M::Reserved7, "reserved 7", &GameServer::relayFrameToOthers},
        {M::Reserved8, "reserved 8", &GameServer::relayFrameToOthers},
        {M::FretEvent, "FretEvent", &GameServer::relayFrameToWatchers},
        {M::VersionReply, "VersionReply", &GameServer::refuseServerKind},
        {M::PlayerInfo, "PlayerInfo", &GameServer::refuseServerKind},
        {M::PlayerLeft, "PlayerLeft", &GameServer::refuseServerKind},
        {M::Ready, "Ready", &GameServer::ready},
        {M::LobbyLeader, "LobbyLeader", &GameServer::refuseServerKind},
        {M::SongSelected, "SongSelected", &GameServer::selectSong},
        {M::FileCheck, "FileCheck", &GameServer::fileCheck},
        {M::Instrument, "Instrument", &GameServer::chooseInstrument},
        {M::GameMode, "GameMode", &GameServer::chooseGameMode},
        {M::StartGame, "StartGame", &GameServer::startGame},
        {M::SynchStart, "SynchStart", &GameServer::synchStart},
        {M::WatchPlay, "WatchPlay", &GameServer::watchPlay},
    }};
    return actions[id];
}

// Returns Stay when the buffer holds no further complete frame, and Drop once the slot has been
// marked for closing.
GameServer::FrameOutcome GameServer::handleFrames(ClientSlot& slot)
{
    // One read can bring several frames, and consumeFront moves the next one to the front for the
    // following scan.
    for (;;) {
        const FrameView frame =
            scanFrame(slot.recvBuffer.data(), slot.recvCount, kServerHighestMessageId);
        if (frame.scan == FrameScan::UnknownId) {
            error("Error while parsing data");
            markForClosing(slot);
            return FrameOutcome::Drop;
        }
        // The bytes of a partial frame stay in the buffer, and the next call scans them again
        // together with what has arrived since.
        if (frame.scan == FrameScan::NeedMore)
            return FrameOutcome::Stay;
        // This comes before the table lookup, so no action other than login runs for a slot that
        // has not logged in.
        if (!slot.authenticated && frame.id != static_cast<std::uint8_t>(MessageId::Version)) {
            out("unauthenticated client tried sending something different than the version "
                "packet, packet id: " +
                std::to_string(frame.id));
            markForClosing(slot);
            return FrameOutcome::Drop;
        }
        // Skips the sender byte, so an action's message pointer starts at the id byte.
        const std::uint8_t* message = slot.recvBuffer.data() + kSenderByteSize;
        // On Drop the frame is left unconsumed, since nothing more is taken from this connection.
        if ((this->*actionFor(frame.id).handle)(slot, message) == FrameOutcome::Drop)
            return FrameOutcome::Drop;
        // Every frame is consumed exactly once, also when its action was refused.
        consumeFront(slot.recvBuffer.data(), slot.recvCount, frame.length);
    }
}

GameServer::FrameOutcome GameServer::relayFrameToWatchers(ClientSlot& slot, const std::uint8_t*)
{
    relayToWatchers(slot);
    return FrameOutcome::Stay;
}

GameServer::FrameOutcome GameServer::relayFrameToOthers(ClientSlot& slot, const std::uint8_t*)
{
    relayToOthers(slot);
    return FrameOutcome::Stay;
}

// Logs the score and passes the report on. The first report to arrive ends the match for the whole
// lobby, whoever sent it; from then on a newcomer gets no notice of a running song.
GameServer::FrameOutcome GameServer::endOfSong(ClientSlot& slot, const std::uint8_t* message)
{
    const ScoreFields score = readScore(message);
    std::ostringstream scored;
    scored << slot.nameText() << " scored: " << score.score;
    out(scored.str());
    // With nothing judged there is no ratio to show, and the division would be by zero. For 45
    // hits of 60 judged the line reads "Accuracy: 75"; without the casts an integer division could
    // give 0.
    if (score.judged > 0) {
        std::ostringstream accuracy;
        accuracy << "Accuracy: "
                 << static_cast<double>(score.hits) / static_cast<double>(score.judged) * 100.0;
        out(accuracy.str());
    }
    relayToOthers(slot);
    songInProgress_ = 0;
    return FrameOutcome::Stay;
}

GameServer::FrameOutcome GameServer::chat(ClientSlot& slot, const std::uint8_t* message)
{
    relayToOthers(slot);
    std::string line(slot.nameText());
    line += ": ";
    line += readText(message);
    out(line);
    return FrameOutcome::Stay;
}

// Handles the kinds that the server itself sends, such as PlayerInfo. Receiving one from a client
// costs it the connection.
GameServer::FrameOutcome GameServer::refuseServerKind(ClientSlot& slot, const std::uint8_t*)
{
    error("Error while parsing data");
    markForClosing(slot);
    return FrameOutcome::Drop;
}

GameServer::FrameOutcome GameServer::ready(ClientSlot& slot, const std::uint8_t* message)
{
    // A Ready from a player without the song is dropped silently: the flag keeps its value and the
    // others hear nothing.
    if (slot.hasSong == 1) {
        slot.ready = readByteValue(message);
        relayToOthers(slot);
    }
    return FrameOutcome::Stay;
}

// A selection from anyone but the leader is ignored, yet its frame is still consumed and the
// connection stays.
GameServer::FrameOutcome GameServer::selectSong(ClientSlot& slot, const std::uint8_t* message)
{
    if (!slot.isLeader)
        return FrameOutcome::Stay;
    const SongSelectedFields song = readSongSelected(message);
    songId_ = song.songId;
    // Clearing first leaves nothing of a longer, earlier name behind the copied field. The raw
    // field is kept because welcome sends it again to newcomers.
    songName_.fill(0);
    std::memcpy(songName_.data(), message + wire::kSongName, kSongNameFieldSize);
    difficulty_ = song.difficulty;
    reserved_ = song.reserved;
    // The leader picked the song, so it may send Ready without a FileCheck of its own.
    slot.hasSong = 1;
    out("song set to " + song.name);
    // The song's instrument replaces what each player chose before. A player who wants another one
    // has to send Instrument after the selection, and lobbyInstrument_ keeps the value for
    // announcing newcomers.
    for (const std::unique_ptr<ClientSlot>& each : clients_)
        each->instrument = song.instrument;
    lobbyInstrument_ = song.instrument;
    relayToOthers(slot);
    return FrameOutcome::Stay;
}

// The byte is stored as it came. Any value other than 1 makes later Ready messages from this slot
// have no effect.
GameServer::FrameOutcome GameServer::fileCheck(ClientSlot& slot, const std::uint8_t* message)
{
    slot.hasSong = readByteValue(message);
    relayToOthers(slot);
    return FrameOutcome::Stay;
}

GameServer::FrameOutcome GameServer::chooseInstrument(ClientSlot& slot, const std::uint8_t* message)
{
    slot.instrument = readIntValue(message);
    relayToOthers(slot);
    return FrameOutcome::Stay;
}

GameServer::FrameOutcome GameServer::chooseGameMode(ClientSlot& slot, const std::uint8_t* message)
{
    // The mode is kept because welcome sends it to players who log in later.
    if (slot.isLeader) {
        gameMode_ = readIntValue(message);
        relayToOthers(slot);
    }
    return FrameOutcome::Stay;
}

GameServer::FrameOutcome GameServer::startGame(ClientSlot& slot, const std::uint8_t*)
{
    if (slot.isLeader) {
        relayToAll(slot);
        // Forgets the SynchStart messages of the previous match, so the count for this one starts
        // from nobody. startMatch leaves these flags alone.
        for (const std::unique_ptr<ClientSlot>& each : clients_)
            each->waitingToStart = 0;
    }
    return FrameOutcome::Stay;
}

// Starts the match when the last client reports, or at once when one reports twice. With clients
// A, B and C, the messages from A and B only set their flags and the one from C starts the match;
// a second one from A before that starts it without C.
GameServer::FrameOutcome GameServer::synchStart(ClientSlot& slot, const std::uint8_t*)
{
    const std::string songName(songName_.data());
    if (slot.waitingToStart) {
        // A repeated SynchStart: the player waited long enough, start without the others.
        startMatch(slot, "starting to play song" + songName);
        return FrameOutcome::Stay;
    }
    slot.waitingToStart = 1;
    for (const std::unique_ptr<ClientSlot>& each : clients_)
        if (!each->waitingToStart)
            return FrameOutcome::Stay;
    startMatch(slot, "starting to play song " + songName);
    return FrameOutcome::Stay;
}

// Must run while the SynchStart frame is still at the front of the source's buffer, because that
// frame is what goes out as the start signal. The ready flags are cleared so that the next song
// needs a new Ready from each player.
void GameServer::startMatch(const ClientSlot& source, std::string_view logLine)
{
    for (const std::unique_ptr<ClientSlot>& each : clients_)
        each->ready = 0;
    relayToAll(source);
    // login.cpp subtracts this time from the current one to tell a newcomer how long the song has
    // been running.
    songStartTime_ = std::time(nullptr);
    songInProgress_ = 1;
    out(logLine);
}

GameServer::FrameOutcome GameServer::watchPlay(ClientSlot& slot, const std::uint8_t* message)
{
    slot.watchesPlay = readByteValue(message);
    return FrameOutcome::Stay;
}

} // namespace fbz
