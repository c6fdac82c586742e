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
    Instrument = 17,   // i32: 0 guitar, 1 bass, kUnchosenInstrument
    GameMode = 18,     // i32: 0 competitive, 1 cooperative
    StartGame = 19,    // no body
    SynchStart = 20,   // no body
    WatchPlay = 21,    // u8: 1 receive the others' in-song messages, 0 stop
};

constexpr int kMessageKindCount = 22;

// Widths of the text fields on the wire, in bytes.
constexpr int kNameFieldSize = 64;
constexpr int kPasswordFieldSize = 64;
constexpr int kTextFieldSize = 500;
constexpr int kSongNameFieldSize = 64;

// Field layouts: the offset of each field inside its message (offset 0 is the id byte), each
// following from the field before it, and the end of every message.
namespace wire
{
constexpr int kIdSize = 1;
constexpr int kU8Size = 1, kI32Size = 4, kU32Size = 4, kF32Size = 4, kF64Size = 8;

constexpr int kBody = kIdSize;
constexpr int kEmptyEnd = kBody; // StartGame, SynchStart, reserved 8
// The one-value messages: a byte (Ready, FileCheck, WatchPlay, CoopResult, FretEvent,
// PlayerLeft, LobbyLeader) or an i32 (Instrument, GameMode).
constexpr int kValue = kBody;
constexpr int kByteValueEnd = kValue + kU8Size;
constexpr int kIntValueEnd = kValue + kI32Size;

constexpr int kScoreLevel = kBody;
constexpr int kScoreStreak = kScoreLevel + kI32Size;
constexpr int kScoreBestStreak = kScoreStreak + kI32Size;
constexpr int kScoreScore = kScoreBestStreak + kI32Size;
constexpr int kScoreHits = kScoreScore + kF64Size;
constexpr int kScoreJudged = kScoreHits + kI32Size;
constexpr int kScoreEnd = kScoreJudged + kI32Size;

constexpr int kText = kBody;
constexpr int kTextEnd = kText + kTextFieldSize;

constexpr int kVersionVersion = kBody;
constexpr int kVersionName = kVersionVersion + kF32Size;
constexpr int kVersionPassword = kVersionName + kNameFieldSize;
constexpr int kVersionEnd = kVersionPassword + kPasswordFieldSize;

constexpr int kReplyVersion = kBody;
constexpr int kReplyName = kReplyVersion + kF32Size;
constexpr int kReplyClientId = kReplyName + kNameFieldSize;
constexpr int kReplyResult = kReplyClientId + kU8Size;
constexpr int kReplyEnd = kReplyResult + kU8Size;

constexpr int kInfoName = kBody;
constexpr int kInfoClientId = kInfoName + kNameFieldSize;
constexpr int kInfoReady = kInfoClientId + kU8Size;
constexpr int kInfoHasSong = kInfoReady + kU8Size;
constexpr int kInfoLeader = kInfoHasSong + kU8Size;
constexpr int kInfoInstrument = kInfoLeader + kU8Size;
constexpr int kInfoEnd = kInfoInstrument + kI32Size;

constexpr int kSongId = kBody;
constexpr int kSongName = kSongId + kU32Size;
constexpr int kSongDifficulty = kSongName + kSongNameFieldSize;
constexpr int kSongReserved = kSongDifficulty + kI32Size;
constexpr int kSongInstrument = kSongReserved + kI32Size;
constexpr int kSongEnd = kSongInstrument + kI32Size;

// The reserved kinds carry bodies without meaning of these sizes.
constexpr int kReserved4End = kBody + 1;
constexpr int kReserved6End = kBody + 4;
constexpr int kReserved7End = kBody + 5;

// The size of a message kind from its layout; every kind has a case, so a new kind without
// one is a compile warning and a size of 0 fails the checks below.
constexpr int layoutEnd(MessageId id)
{
    switch (id) {
    case MessageId::ScoreReport:
    case MessageId::EndOfSongReport:
        return kScoreEnd;
    case MessageId::TextMessage:
        return kTextEnd;
    case MessageId::Version:
        return kVersionEnd;
    case MessageId::VersionReply:
        return kReplyEnd;
    case MessageId::PlayerInfo:
        return kInfoEnd;
    case MessageId::SongSelected:
        return kSongEnd;
    case MessageId::Reserved4:
        return kReserved4End;
    case MessageId::Reserved6:
        return kReserved6End;
    case MessageId::Reserved7:
        return kReserved7End;
    case MessageId::CoopResult:
    case MessageId::FretEvent:
    case MessageId::PlayerLeft:
    case MessageId::Ready:
    case MessageId::LobbyLeader:
    case MessageId::FileCheck:
    case MessageId::WatchPlay:
        return kByteValueEnd;
    case MessageId::Instrument:
    case MessageId::GameMode:
        return kIntValueEnd;
    case MessageId::Reserved8:
    case MessageId::StartGame:
    case MessageId::SynchStart:
        return kEmptyEnd;
    }
    return 0;
}

constexpr std::array<int, kMessageKindCount> sizesOfLayouts()
{
    std::array<int, kMessageKindCount> sizes{};
    for (int id = 0; id < kMessageKindCount; ++id)
        sizes[static_cast<std::size_t>(id)] = layoutEnd(static_cast<MessageId>(id));
    return sizes;
}

constexpr int largestSize(const std::array<int, kMessageKindCount>& sizes)
{
    int largest = 0;
    for (int size : sizes) {
        if (size < kIdSize)
            return 0;
        largest = size > largest ? size : largest;
    }
    return largest;
}
} // namespace wire

// Bytes of each message kind: the id byte and the body, not the sender byte.
constexpr std::array<int, kMessageKindCount> MessageSize = wire::sizesOfLayouts();

// The highest id each side knows; a larger id breaks the stream.
constexpr int kServerHighestMessageId = 21;
constexpr int kClientHighestMessageId = 20;
static_assert(kServerHighestMessageId == kMessageKindCount - 1, "the server knows every kind");

constexpr int kSenderByteSize = 1;
constexpr int kMaxMessageSize = wire::largestSize(MessageSize);
static_assert(kMaxMessageSize == wire::kTextEnd, "every kind has a layout; chat is the largest");
constexpr int kMaxFrameSize = kSenderByteSize + kMaxMessageSize;
// Every endpoint reads into a buffer of this size; the server keeps one send buffer of this
// size per client.
constexpr int kRecvBufferSize = 1024;
constexpr int kSendBufferSize = 1024;

// Compared for exact equality of the f32 values (bit pattern 0x3F666666).
constexpr float ProtocolVersion = 0.9f;
constexpr std::uint32_t kProtocolVersionBits = 0x3F666666u;

constexpr int kDefaultPort = 50505;

// The instrument of PlayerInfo and Instrument for a player who has not chosen one.
constexpr std::int32_t kUnchosenInstrument = -1;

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
