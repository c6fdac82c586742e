#pragma once

#include <array>
#include <cstdint>

namespace fbz
{

// The game protocol: a stream of fixed-size frames without a length prefix. A frame is the
// sender byte (client id, 0 for the server), the message id byte and the body; the receiver
// learns a frame's length from its id through MessageSize. All numbers are little-endian and
// fields follow each other without padding.
enum class MessageId : std::uint8_t {
    ScoreReport = 0,     // level i32, streak i32, bestStreak i32, score f64, hits i32, judged i32
    EndOfSongReport = 1, // same body as ScoreReport
    CoopResult = 2,      // u8: 1 strum hit, 0 strum missed or sustain dropped
    TextMessage = 3,     // text 500
    Reserved4 = 4,       // 1 byte without meaning
    Version = 5,         // protocol version f32, name text 64, password text 64
    Reserved6 = 6,       // 4 bytes without meaning
    Reserved7 = 7,       // 5 bytes without meaning
    Reserved8 = 8,       // no body
    FretEvent = 9,       // u8: 0-4 fret pressed, 5-9 fret (value - 5) released
    VersionReply = 10,   // protocol version f32, name text 64, client id u8, LoginResult u8
    PlayerInfo = 11, // name text 64, client id u8, ready u8, has song u8, leader u8, instrument i32
    PlayerLeft = 12, // u8 client id
    Ready = 13,      // u8: 1 ready, 0 not ready
    LobbyLeader = 14,  // u8 client id
    SongSelected = 15, // song id u32, name text 64, difficulty i32, reserved i32, instrument i32
    FileCheck = 16,    // u8: 1 has the song
    Instrument = 17,   // i32: 0 guitar, 1 bass, -1 none
    GameMode = 18,     // i32: 0 competitive, 1 cooperative
    StartGame = 19,    // no body
    SynchStart = 20,   // no body
    WatchPlay = 21,    // u8: 1 receive the others' in-song messages, 0 stop
};

constexpr int kMessageKindCount = 22;

// Bytes of each message kind: the id byte and the body, not the sender byte.
constexpr std::array<int, kMessageKindCount> MessageSize = {
    29, 29, 2, 501, 2, 133, 5, 6, 1, 2, 71, 73, 2, 2, 2, 81, 2, 5, 5, 1, 1, 2,
};

// The highest id each side knows; a larger id breaks the stream.
constexpr int kServerHighestMessageId = 21;
constexpr int kClientHighestMessageId = 20;

constexpr int kSenderByteSize = 1;
constexpr int kMaxMessageSize = 501;
constexpr int kMaxFrameSize = kSenderByteSize + kMaxMessageSize;
// Every endpoint reads into a buffer of this size; the server keeps one send buffer of this
// size per client.
constexpr int kRecvBufferSize = 1024;
constexpr int kSendBufferSize = 1024;

// Widths of the text fields on the wire, in bytes.
constexpr int kNameFieldSize = 64;
constexpr int kPasswordFieldSize = 64;
constexpr int kTextFieldSize = 500;
constexpr int kSongNameFieldSize = 64;

// Compared for exact equality of the f32 values (bit pattern 0x3F666666).
constexpr float ProtocolVersion = 0.9f;
constexpr std::uint32_t kProtocolVersionBits = 0x3F666666u;

constexpr int kDefaultPort = 50505;

// Result byte of VersionReply.
enum class LoginResult : std::uint8_t {
    Accepted = 0,
    VersionMismatch = 1,
    WrongPassword = 2,
    ServerFull = 3,
};

// Size of a message kind including its id byte; callers check 0 <= id < kMessageKindCount.
inline int messageSize(int id)
{
    return MessageSize[static_cast<std::size_t>(id)];
}
inline int messageSize(MessageId id)
{
    return messageSize(static_cast<int>(id));
}
inline int frameSize(MessageId id)
{
    return kSenderByteSize + messageSize(id);
}

} // namespace fbz
