/*
 * Translates between typed values and the byte layout of the network messages. A builder first has
 * begin() wipe the message and write its id, then puts the values at the offsets of the wire
 * namespace; the matching reader takes them back from the same offsets and field widths, so a
 * layout change has to reach both. The frame functions place the sender byte before a finished
 * message, whose length follows from its id. Readers do not look at the id, so the caller picks
 * the one that fits.
 */
#include "net/messages.h"

#include "net/wire_codec.h"

#include <cstring>

namespace fbz
{

namespace
{

// Clears the whole message and sets its id byte, so no stale byte of an earlier use remains.
std::uint8_t* begin(Message& out, MessageId id)
{
    out.bytes.fill(0);
    out.bytes[0] = static_cast<std::uint8_t>(id);
    // The builders add their wire offsets to this pointer, so those offsets count from the id byte
    // and not from the sender byte of a frame.
    return out.bytes.data();
}

} // namespace

// The size is looked up from the id byte, so the message has to be built before its frame is
// measured.
int frameLength(const Message& message)
{
    return kSenderByteSize + message.size();
}

void writeFrame(std::uint8_t* out, std::uint8_t sender, const Message& message)
{
    out[0] = sender;
    // Copies just the bytes that belong to this id, not the whole fixed-size array, so short
    // messages stay short on the wire.
    std::memcpy(out + kSenderByteSize, message.data(), static_cast<std::size_t>(message.size()));
}

std::vector<std::uint8_t> frameOf(std::uint8_t sender, const Message& message)
{
    // Sized by the same frameLength() rule that writeFrame() relies on, so the frame fits exactly.
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(frameLength(message)));
    writeFrame(frame.data(), sender, message);
    return frame;
}

void makeVersion(Message& out, std::string_view name, std::string_view password)
{
    std::uint8_t* m = begin(out, MessageId::Version);
    // The version is this build's own constant and not an argument, so both login messages
    // announce the same value.
    putF32(m + wire::kVersionVersion, ProtocolVersion);
    putText(m + wire::kVersionName, kNameFieldSize, name);
    putText(m + wire::kVersionPassword, kPasswordFieldSize, password);
}

void makeText(Message& out, std::string_view text)
{
    std::uint8_t* m = begin(out, MessageId::TextMessage);
    putText(m + wire::kText, kTextFieldSize, text);
}

void makeVersionReply(Message& out, std::uint8_t clientId, LoginResult result,
                      std::string_view name)
{
    std::uint8_t* m = begin(out, MessageId::VersionReply);
    putF32(m + wire::kReplyVersion, ProtocolVersion);
    putText(m + wire::kReplyName, kNameFieldSize, name);
    m[wire::kReplyClientId] = clientId;
    // Narrowed to one byte here; the reader returns that byte without turning it back into a
    // LoginResult.
    m[wire::kReplyResult] = static_cast<std::uint8_t>(result);
}

void makePlayerInfo(Message& out, std::string_view name, std::uint8_t clientId, bool ready,
                    bool hasSong, bool isLeader, std::int32_t instrument)
{
    std::uint8_t* m = begin(out, MessageId::PlayerInfo);
    putText(m + wire::kInfoName, kNameFieldSize, name);
    m[wire::kInfoClientId] = clientId;
    // The flags go out as exactly 0 or 1, whatever the reader may later meet from another sender.
    m[wire::kInfoReady] = ready ? 1 : 0;
    m[wire::kInfoHasSong] = hasSong ? 1 : 0;
    m[wire::kInfoLeader] = isLeader ? 1 : 0;
    putI32(m + wire::kInfoInstrument, instrument);
}

void makeSongSelected(Message& out, std::uint32_t songId, std::string_view name,
                      std::int32_t difficulty, std::int32_t reserved, std::int32_t instrument)
{
    std::uint8_t* m = begin(out, MessageId::SongSelected);
    putU32(m + wire::kSongId, songId);
    putText(m + wire::kSongName, kSongNameFieldSize, name);
    putI32(m + wire::kSongDifficulty, difficulty);
    // Carried through unchanged; readSongSelected() hands the same value back.
    putI32(m + wire::kSongReserved, reserved);
    putI32(m + wire::kSongInstrument, instrument);
}

// The id is a parameter, so one record layout can serve more than one kind of message. It also
// fixes how many bytes a frame copies, so it must be an id whose size covers the whole record.
void makeScore(Message& out, MessageId id, const ScoreRecord& score)
{
    std::uint8_t* m = begin(out, id);
    putI32(m + wire::kScoreLevel, score.level);
    putI32(m + wire::kScoreStreak, score.streak);
    putI32(m + wire::kScoreBestStreak, score.bestStreak);
    putF64(m + wire::kScoreScore, score.score);
    putI32(m + wire::kScoreHits, score.hits);
    putI32(m + wire::kScoreJudged, score.judged);
}

// The id must be of a kind with a one-byte value, because nothing here compares the id with the
// width written.
void makeByteMessage(Message& out, MessageId id, std::uint8_t value)
{
    begin(out, id)[wire::kValue] = value;
}

void makeIntMessage(Message& out, MessageId id, std::int32_t value)
{
    putI32(begin(out, id) + wire::kValue, value);
}

void makeEmptyMessage(Message& out, MessageId id)
{
    // The id is the whole content, so the returned pointer is not needed.
    begin(out, id);
}

// Mirrors makeScore() field by field: the score itself is a 64-bit float, the other values are
// 32-bit integers. A changed type or offset on one side would garble the record.
ScoreRecord readScore(const std::uint8_t* m)
{
    ScoreRecord score;
    score.level = getI32(m + wire::kScoreLevel);
    score.streak = getI32(m + wire::kScoreStreak);
    score.bestStreak = getI32(m + wire::kScoreBestStreak);
    score.score = getF64(m + wire::kScoreScore);
    score.hits = getI32(m + wire::kScoreHits);
    score.judged = getI32(m + wire::kScoreJudged);
    return score;
}

VersionFields readVersion(const std::uint8_t* m)
{
    VersionFields fields;
    // Handed over without a comparison to ProtocolVersion; accepting or refusing a version is up
    // to the caller.
    fields.version = getF32(m + wire::kVersionVersion);
    fields.name = getText(m + wire::kVersionName, kNameFieldSize);
    fields.password = getText(m + wire::kVersionPassword, kPasswordFieldSize);
    return fields;
}

VersionReplyFields readVersionReply(const std::uint8_t* m)
{
    VersionReplyFields fields;
    fields.version = getF32(m + wire::kReplyVersion);
    fields.name = getText(m + wire::kReplyName, kNameFieldSize);
    fields.clientId = m[wire::kReplyClientId];
    fields.result = m[wire::kReplyResult];
    return fields;
}

PlayerInfoFields readPlayerInfo(const std::uint8_t* m)
{
    PlayerInfoFields fields;
    fields.name = getText(m + wire::kInfoName, kNameFieldSize);
    fields.clientId = m[wire::kInfoClientId];
    // The flags stay raw bytes, so a peer may deliver values other than 0 and 1; test them for
    // nonzero, not for equality with 1.
    fields.ready = m[wire::kInfoReady];
    fields.hasSong = m[wire::kInfoHasSong];
    fields.isLeader = m[wire::kInfoLeader];
    fields.instrument = getI32(m + wire::kInfoInstrument);
    return fields;
}

SongSelectedFields readSongSelected(const std::uint8_t* m)
{
    SongSelectedFields fields;
    fields.songId = getU32(m + wire::kSongId);
    fields.name = getText(m + wire::kSongName, kSongNameFieldSize);
    fields.difficulty = getI32(m + wire::kSongDifficulty);
    fields.reserved = getI32(m + wire::kSongReserved);
    fields.instrument = getI32(m + wire::kSongInstrument);
    return fields;
}

std::string readText(const std::uint8_t* m)
{
    return getText(m + wire::kText, kTextFieldSize);
}

// Byte and integer values start at the same offset, so only the message id tells which of the two
// readers applies.
std::uint8_t readByteValue(const std::uint8_t* m)
{
    return m[wire::kValue];
}

std::int32_t readIntValue(const std::uint8_t* m)
{
    // Takes four bytes. On a one-byte message it would mix the value with whatever follows it in
    // the buffer.
    return getI32(m + wire::kValue);
}

} // namespace fbz
