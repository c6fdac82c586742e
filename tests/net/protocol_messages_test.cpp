/*
 * Checks the message builders, the readers and the size table against bytes and sizes written out
 * by hand, so a matching mistake in a builder and its reader is still noticed. Builders fill a
 * Message, expectRuns or bytesOf compares its bytes, and readers turn the raw data back into
 * fields. Numbers are little-endian, and text sits in fixed-width fields that are padded with
 * zeros and have no terminator when full.
 */
#include "net/messages.h"
#include "net/protocol.h"
#include "net/wire_codec.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

std::vector<std::uint8_t> bytesOf(const Message& message)
{
    return std::vector<std::uint8_t>(message.data(), message.data() + message.size());
}

// Expected bytes at one offset of a built message.
struct ByteRun {
    int offset;
    std::vector<std::uint8_t> bytes;
};

// Compares just the listed stretches; bytes between them go unchecked. at() throws when a run goes
// past the end, so a message that is too short fails the test instead of being read beyond its
// end.
void expectRuns(const Message& message, const std::vector<ByteRun>& runs)
{
    const std::vector<std::uint8_t> actual = bytesOf(message);
    for (const ByteRun& run : runs) {
        for (std::size_t i = 0; i < run.bytes.size(); ++i)
            EXPECT_EQ(actual.at(run.offset + i), run.bytes[i]) << "offset " << run.offset + i;
    }
}

TEST(ProtocolVersion, IsTheExactSinglePrecisionPatternOfPointNine)
{
    std::uint32_t bits;
    // memcpy reads the bit pattern of the float without breaking the aliasing rules, as a pointer
    // cast would.
    std::memcpy(&bits, &ProtocolVersion, sizeof bits);
    EXPECT_EQ(bits, kProtocolVersionBits);
    EXPECT_EQ(bits, 0x3F666666u);
    const float nextUp = 0.90000004f;
    EXPECT_NE(nextUp, ProtocolVersion);
}

TEST(Builders, VersionCarriesVersionNameAndAnEmptyPassword)
{
    Message message;
    message.bytes.fill(0xEE); // stale bytes of an earlier use must not survive
    makeVersion(message, "Ann");
    // 1 id byte + 4 version bytes + 64 name bytes + 64 password bytes = 133, so the name starts at
    // 5 and the password at 69.
    ASSERT_EQ(message.size(), 133);
    expectRuns(message, {{0, {5}}, {1, {0x66, 0x66, 0x66, 0x3F}}, {5, {'A', 'n', 'n', 0, 0}}});
    for (int i = 69; i < 133; ++i)
        EXPECT_EQ(message.bytes[i], 0) << "password byte " << i;
    // The three letters take bytes 5 to 7; the other 61 bytes of the field must be cleared.
    for (int i = 8; i < 69; ++i)
        EXPECT_EQ(message.bytes[i], 0) << "name byte " << i;
}

TEST(Builders, VersionReplyAndPlayerInfoLayouts)
{
    Message reply;
    makeVersionReply(reply, 7, LoginResult::ServerFull, "Bob(7)");
    ASSERT_EQ(reply.size(), 71);
    // After the name field come the client id at 69 and the result at 70, where ServerFull is 3.
    expectRuns(reply, {{0, {10}},
                       {1, {0x66, 0x66, 0x66, 0x3F}},
                       {5, {'B', 'o', 'b', '(', '7', ')', 0}},
                       {69, {7, 3}}});

    Message info;
    makePlayerInfo(info, "Cy", 200, true, false, true, -1);
    ASSERT_EQ(info.size(), 73);
    // Byte 65 is the client id, 66 to 68 are the three flags in argument order, and 69 to 72 the
    // instrument, where -1 is four 0xFF bytes.
    expectRuns(
        info,
        {{0, {11}}, {1, {'C', 'y', 0}}, {65, {200, 1, 0, 1}}, {69, {0xFF, 0xFF, 0xFF, 0xFF}}});
}

TEST(Builders, SongSelectedLayout)
{
    Message song;
    // Four different bytes in the song id make any swap visible, and -2 shows that negative
    // numbers are stored in two's complement.
    makeSongSelected(song, 0xA1B2C3D4u, "Track", 3, -2, 1);
    ASSERT_EQ(song.size(), 81);
    expectRuns(song, {{0, {15}},
                      {1, {0xD4, 0xC3, 0xB2, 0xA1}},
                      {5, {'T', 'r', 'a', 'c', 'k', 0}},
                      {69, {3, 0, 0, 0}},
                      {73, {0xFE, 0xFF, 0xFF, 0xFF}},
                      {77, {1, 0, 0, 0}}});
}

TEST(Builders, ScoreIsLittleEndianFieldByField)
{
    Message score;
    ScoreRecord fields;
    fields.level = 4;
    fields.streak = 0x01020304;
    fields.bestStreak = 300;
    fields.score = 1.5; // 0x3FF8000000000000
    fields.hits = 9;
    fields.judged = 10;
    // The size is 1 + 3 * 4 + 8 + 2 * 4 = 29. The double starts at 13, no multiple of 8, so a
    // plain struct with its alignment gaps would not match this layout.
    makeScore(score, MessageId::ScoreReport, fields);
    ASSERT_EQ(score.size(), 29);
    expectRuns(score, {{0, {0}},
                       {1, {4, 0, 0, 0}},
                       {5, {4, 3, 2, 1}},
                       {9, {0x2C, 1, 0, 0}},
                       {13, {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
                       {21, {9, 0, 0, 0}},
                       {25, {10, 0, 0, 0}}});
    const ScoreRecord back = readScore(score.data());
    EXPECT_EQ(back.streak, fields.streak);
    EXPECT_EQ(back.score, 1.5);
    EXPECT_EQ(back.judged, 10);
}

TEST(Builders, OneValueMessagesAreIdThenValue)
{
    struct Case {
        MessageId id;
        bool isInt;
        std::int32_t value;
        std::vector<std::uint8_t> expected;
    };
    // 255 has to read back as 255, so a byte value is unsigned, while -1 in an int message keeps
    // its sign.
    const Case cases[] = {
        {MessageId::Ready, false, 1, {13, 1}},
        {MessageId::FileCheck, false, 0, {16, 0}},
        {MessageId::WatchPlay, false, 1, {21, 1}},
        {MessageId::FretEvent, false, 7, {9, 7}},
        {MessageId::PlayerLeft, false, 255, {12, 255}},
        {MessageId::LobbyLeader, false, 3, {14, 3}},
        {MessageId::CoopResult, false, 1, {2, 1}},
        {MessageId::Instrument, true, -1, {17, 0xFF, 0xFF, 0xFF, 0xFF}},
        {MessageId::GameMode, true, 1, {18, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Message message;
        if (c.isInt)
            makeIntMessage(message, c.id, c.value);
        else
            makeByteMessage(message, c.id, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(bytesOf(message), c.expected) << "id " << static_cast<int>(c.id);
        if (c.isInt)
            EXPECT_EQ(readIntValue(message.data()), c.value);
        else
            EXPECT_EQ(readByteValue(message.data()), c.value);
    }
    Message start;
    makeEmptyMessage(start, MessageId::StartGame);
    EXPECT_EQ(bytesOf(start), std::vector<std::uint8_t>{19});
}

TEST(TextFields, FullWidthTextHasNoTerminatorAndReadsBackWhole)
{
    struct Case {
        const char* what;
        std::size_t length;
        std::size_t expectedLength;
    };
    // The message stays 501 bytes for each length. At 500 no zero byte is left, so the reader must
    // stop by the field width; of 700 characters the last 200 are dropped.
    const Case cases[] = {{"short", 5, 5}, {"exactly 500", 500, 500}, {"longer is cut", 700, 500}};
    for (const Case& c : cases) {
        std::string text(c.length, 'x');
        text[0] = 'a';
        Message message;
        makeText(message, text);
        ASSERT_EQ(message.size(), 501);
        const std::string back = readText(message.data());
        EXPECT_EQ(back.size(), c.expectedLength) << c.what;
        EXPECT_EQ(back, text.substr(0, c.expectedLength)) << c.what;
    }
}

TEST(TextFields, ReaderStopsAtTheFieldEndEvenWhenMoreBytesFollow)
{
    // A 64-byte name field filled completely, followed by non-zero bytes of the next field:
    // the name must end at the field end.
    Message message;
    // Client id 9, flags of 1 and an instrument of four 0x01 bytes leave no zero up to the message
    // end that could stop a reader by luck.
    makePlayerInfo(message, std::string(64, 'n'), 9, true, true, true, 0x01010101);
    const PlayerInfoFields info = readPlayerInfo(message.data());
    EXPECT_EQ(info.name, std::string(64, 'n'));
    EXPECT_EQ(info.clientId, 9);
    EXPECT_EQ(info.instrument, 0x01010101);

    Message version;
    makeVersion(version, std::string(80, 'v'));
    const VersionFields fields = readVersion(version.data());
    EXPECT_EQ(fields.name, std::string(64, 'v'));
    EXPECT_EQ(fields.password, "");
    EXPECT_EQ(fields.version, ProtocolVersion);
}

TEST(TextFields, ZeroByteInsideTheFieldEndsTheText)
{
    std::uint8_t field[8] = {'a', 'b', 0, 'c', 'd', 0, 0, 0};
    EXPECT_EQ(getText(field, 8), "ab");
    putText(field, 8, "12345678");
    EXPECT_EQ(getText(field, 8), "12345678");
    // The field still holds 12345678, so all seven bytes after the z must be zeroed, not merely
    // the next one.
    putText(field, 8, "z");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(field), 8), std::string("z\0\0\0\0\0\0\0", 8));
}

// The sizes peers rely on, written out: a slip in a field layout shows here.
TEST(Layouts, MessageSizesAreTheWireSizes)
{
    // Indexed by message id; for example entry 5 is the version message with 133 bytes and entry 3
    // the text message with 1 + 500.
    const int wireSizes[kMessageKindCount] = {29, 29, 2, 501, 2,  133, 5, 6, 1, 2, 71,
                                              73, 2,  2, 2,   81, 2,   5, 5, 1, 1, 2};
    for (int id = 0; id < kMessageKindCount; ++id)
        EXPECT_EQ(messageSize(id), wireSizes[id]) << "id " << id;
    EXPECT_EQ(kMaxMessageSize, 501);
}

TEST(Layouts, EveryFieldEndsInsideItsMessage)
{
    struct Case {
        MessageId id;
        int lastFieldEnd;
    };
    // Offset plus width of the last field must equal the size exactly; for the version reply the
    // one-byte result at 70 gives 71.
    const Case cases[] = {
        {MessageId::ScoreReport, wire::kScoreJudged + 4},
        {MessageId::EndOfSongReport, wire::kScoreJudged + 4},
        {MessageId::TextMessage, wire::kText + kTextFieldSize},
        {MessageId::Version, wire::kVersionPassword + kPasswordFieldSize},
        {MessageId::VersionReply, wire::kReplyResult + 1},
        {MessageId::PlayerInfo, wire::kInfoInstrument + 4},
        {MessageId::SongSelected, wire::kSongInstrument + 4},
        {MessageId::Instrument, wire::kValue + 4},
        {MessageId::GameMode, wire::kValue + 4},
        {MessageId::Ready, wire::kValue + 1},
        {MessageId::WatchPlay, wire::kValue + 1},
        {MessageId::StartGame, 1},
        {MessageId::SynchStart, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageSize(c.id), c.lastFieldEnd) << "id " << static_cast<int>(c.id);
    EXPECT_EQ(kMaxFrameSize, 502);
}

TEST(Decoders, SongSelectedAndVersionReplyRoundTrip)
{
    Message song;
    makeSongSelected(song, 42, std::string(64, 's'), 2, 77, -1);
    const SongSelectedFields fields = readSongSelected(song.data());
    EXPECT_EQ(fields.songId, 42u);
    EXPECT_EQ(fields.name, std::string(64, 's'));
    EXPECT_EQ(fields.difficulty, 2);
    EXPECT_EQ(fields.reserved, 77);
    EXPECT_EQ(fields.instrument, -1);

    Message reply;
    makeVersionReply(reply, 255, LoginResult::WrongPassword, "Zed");
    const VersionReplyFields back = readVersionReply(reply.data());
    EXPECT_EQ(back.version, ProtocolVersion);
    EXPECT_EQ(back.name, "Zed");
    EXPECT_EQ(back.clientId, 255);
    EXPECT_EQ(back.result, static_cast<std::uint8_t>(LoginResult::WrongPassword));
}

} // namespace
} // namespace fbz
