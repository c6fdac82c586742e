#pragma once

#include "net/messages.h"
#include "net/protocol.h"
#include "platform/log/log_sink.h"
#include "server/password_gate.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace fbz
{

// One connection as the lobby sees it, from accept to departure.
struct LobbyMember {
    std::uint8_t clientId = 0; // 1 to 255
    // The player's name, set at login: at most 63 bytes and a terminator.
    std::array<char, kNameFieldSize> name{};
    bool loggedIn = false;
    bool ready = false;
    // The byte of the member's last FileCheck (1 after it selected the song as leader): Ready
    // is taken only when it is exactly 1.
    std::uint8_t hasSong = 0;
    // Sent SynchStart for the coming match.
    bool waitingToStart = false;
    // The byte of the member's last WatchPlay: in-song frames reach it only when it is 1.
    std::uint8_t watchesPlay = 0;
    bool isLeader = false;
    std::int32_t instrument = kUnchosenInstrument;

    std::string_view nameText() const;
};

struct LobbyReply {
    std::uint8_t to = 0; // client id
    Message message;     // the server is its author
};

struct LobbyLogLine {
    LogStream stream = LogStream::Output;
    std::string text;
    bool operator==(const LobbyLogLine& other) const
    {
        return stream == other.stream && text == other.text;
    }
};

// What becomes of the connection a frame came from.
enum class AfterFrame {
    Consume,       // the frame is removed from the receive buffer; the connection stays
    Close,         // the connection is closed in this pass; its departure follows
    FlushAndClose, // the same, after what its send buffer holds went out (a refused login)
};

// What one lobby operation asks of the server, carried out in this order: the log lines, the
// replies, the relay of the received frame as it came (the sender byte set to the connection's
// id), then what becomes of the connection.
struct LobbyEffects {
    std::vector<LobbyLogLine> log;
    std::vector<LobbyReply> replies;
    std::vector<std::uint8_t> relayTo; // client ids, in member order
    AfterFrame after = AfterFrame::Consume;
    // A login whose password differed from the server's (whatever its result).
    bool wrongPassword = false;
};

// The lobby and match state of a game server as a plain value: the members with their flags,
// the leader, the selected song, the game mode and the running match. Each received message
// and each arrival and departure is one operation that changes the value and returns what the
// server must do; it touches no socket and no clock (the caller passes the time).
class Lobby
{
  public:
    explicit Lobby(std::uint8_t maxPlayers) : maxPlayers_(maxPlayers) {}

    // A new connection, behind the others in accept order; it has not logged in.
    void connect(std::uint8_t clientId);
    // The message at `message` (its id byte, then messageSize(id) - 1 bytes of body; ids up to
    // kServerHighestMessageId) from the connection `clientId`. `now` is the wall-clock time in
    // seconds.
    LobbyEffects receive(std::uint8_t clientId, const std::uint8_t* message, std::time_t now);
    // The connection `clientId` has gone: the others are told, the lead passes on.
    LobbyEffects leave(std::uint8_t clientId);

    // A lobby without members with this one's capacity and password.
    Lobby emptied() const;

    // Whether a message kind is taken from a connection that has not logged in.
    static bool needsLogin(std::uint8_t id);

    const std::vector<LobbyMember>& members() const { return members_; }
    const LobbyMember* member(std::uint8_t clientId) const;
    std::uint8_t maxPlayers() const { return maxPlayers_; }
    // Members whose login was accepted; maxPlayers bounds them.
    int loggedInCount() const;
    void setMaxPlayers(std::uint8_t maxPlayers) { maxPlayers_ = maxPlayers; }
    // The join password, cut to the Version field; empty for none.
    void setPassword(std::string_view password) { password_ = passwordField(password); }
    bool hasPassword() const { return password_[0] != 0; }
    std::uint8_t leaderId() const { return leaderId_; }
    std::uint32_t songId() const { return songId_; }
    std::string songName() const { return std::string(songName_.data()); }
    std::int32_t gameMode() const { return gameMode_; }
    bool songInProgress() const { return songInProgress_; }

  private:
    // A received message (its id byte first) and the time it is handled, in seconds.
    struct Incoming {
        const std::uint8_t* message;
        std::time_t now;
    };
    struct MessageAction;
    static const MessageAction& actionFor(std::uint8_t id);
    LobbyMember* find(std::uint8_t clientId);

    // One operation per message kind (lobby.cpp, lobby_login.cpp).
    void relayToWatchers(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void relayToOthers(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void endOfSong(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void chat(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void login(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void refuseServerKind(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void ready(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void selectSong(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void fileCheck(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void chooseInstrument(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void chooseGameMode(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void startGame(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void synchStart(LobbyMember& from, const Incoming& in, LobbyEffects& effects);
    void watchPlay(LobbyMember& from, const Incoming& in, LobbyEffects& effects);

    void welcome(LobbyMember& newcomer, LobbyEffects& effects);
    void startMatch(std::time_t now, std::string logLine, LobbyEffects& effects);
    void othersOf(const LobbyMember& from, std::vector<std::uint8_t>& ids) const;
    void resetLobby();

    // In accept order.
    std::vector<LobbyMember> members_;
    std::uint8_t leaderId_ = 0; // 0: no leader
    std::uint32_t songId_ = 0;  // 0: no song selected
    std::array<char, kSongNameFieldSize + 1> songName_{};
    std::int32_t difficulty_ = 0;
    // The reserved field of the last SongSelected, repeated to newcomers.
    std::int32_t reserved_ = 0;
    std::int32_t lobbyInstrument_ = kUnchosenInstrument;
    std::int32_t gameMode_ = 0;
    // Logged-in players only.
    std::uint8_t maxPlayers_;
    // The join password as the Version field holds it; all zero for none. Never logged.
    PasswordField password_{};
    std::time_t songStartTime_ = 0; // seconds
    bool songInProgress_ = false;
};

} // namespace fbz
