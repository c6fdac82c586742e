#pragma once

#include "net/protocol.h"
#include "net/score_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fbz
{

// One message without its sender byte: bytes[0] is the MessageId, the body follows. Its
// length is messageSize(bytes[0]); the builders below write it, the sender prefixes its byte.
struct Message {
    std::array<std::uint8_t, kMaxMessageSize> bytes{};

    MessageId id() const { return static_cast<MessageId>(bytes[0]); }
    int size() const { return messageSize(bytes[0]); }
    const std::uint8_t* data() const { return bytes.data(); }
};

struct VersionFields {
    float version = 0.0f;
    std::string name;
    std::string password;
};

struct VersionReplyFields {
    float version = 0.0f;
    std::string name;
    std::uint8_t clientId = 0;
    std::uint8_t result = 0; // a LoginResult; kept raw because a peer may send any byte
};

struct PlayerInfoFields {
    std::string name;
    std::uint8_t clientId = 0;
    std::uint8_t ready = 0;
    std::uint8_t hasSong = 0;
    std::uint8_t isLeader = 0;
    std::int32_t instrument = kUnchosenInstrument;
};

struct SongSelectedFields {
    std::uint32_t songId = 0;
    std::string name;
    std::int32_t difficulty = 0;
    std::int32_t reserved = 0;
    std::int32_t instrument = 0;
};

// A message on the wire: the sender byte, then the message. `sender` is the client id of the
// player the frame comes from, 0 when the server is its author.
int frameLength(const Message& message);
// Writes the frame at `out`, which has room for frameLength(message) bytes.
void writeFrame(std::uint8_t* out, std::uint8_t sender, const Message& message);
std::vector<std::uint8_t> frameOf(std::uint8_t sender, const Message& message);

// Builders: each fills `out` completely (text fields zeroed, then at most their width copied).
// The password (at most 64 bytes) is empty for a server without one.
void makeVersion(Message& out, std::string_view name, std::string_view password = {});
void makeText(Message& out, std::string_view text);
void makeVersionReply(Message& out, std::uint8_t clientId, LoginResult result,
                      std::string_view name);
void makePlayerInfo(Message& out, std::string_view name, std::uint8_t clientId, bool ready,
                    bool hasSong, bool isLeader, std::int32_t instrument);
void makeSongSelected(Message& out, std::uint32_t songId, std::string_view name,
                      std::int32_t difficulty, std::int32_t reserved, std::int32_t instrument);
void makeScore(Message& out, MessageId id, const ScoreRecord& score);
// The one-value messages: the id byte followed by the value (Ready, FileCheck, WatchPlay,
// CoopResult, FretEvent, PlayerLeft, LobbyLeader take a byte; Instrument and GameMode an i32;
// StartGame, SynchStart and the reserved kinds nothing).
void makeByteMessage(Message& out, MessageId id, std::uint8_t value);
void makeIntMessage(Message& out, MessageId id, std::int32_t value);
void makeEmptyMessage(Message& out, MessageId id);

// Readers of a message that starts at `message` (its id byte) and holds at least
// messageSize(id) bytes, as frame extraction guarantees.
ScoreRecord readScore(const std::uint8_t* message);
VersionFields readVersion(const std::uint8_t* message);
VersionReplyFields readVersionReply(const std::uint8_t* message);
PlayerInfoFields readPlayerInfo(const std::uint8_t* message);
SongSelectedFields readSongSelected(const std::uint8_t* message);
std::string readText(const std::uint8_t* message);
std::uint8_t readByteValue(const std::uint8_t* message);
std::int32_t readIntValue(const std::uint8_t* message);

} // namespace fbz
