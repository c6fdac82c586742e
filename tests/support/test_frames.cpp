/*
 * Builds protocol frames as plain byte vectors. Each builder starts with the sender and the
 * message kind, then appends its fields in wire order through two helpers that settle byte order
 * and text width. Nothing is kept between calls.
 */
#include "tests/support/test_frames.h"

#include <cstring>

namespace fbz::test
{

namespace
{

// Sends the low byte first whatever the host's byte order, so 0x3F666666 goes out as 66 66 66 3F.
void appendU32(Bytes& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Writes exactly width bytes: short text is filled up with zeros, long text is cut and then has no
// closing zero.
void appendText(Bytes& bytes, std::string_view text, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i)
        bytes.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

} // namespace

Bytes versionFrame(std::string_view name, std::uint32_t versionBits, std::string_view password)
{
    // 2 + 4 + 64 + 64 makes 134 bytes, however long the name and password are.
    Bytes bytes{0, 5};
    appendU32(bytes, versionBits);
    appendText(bytes, name, 64);
    appendText(bytes, password, 64);
    return bytes;
}

Bytes byteFrame(std::uint8_t sender, MessageId id, std::uint8_t value)
{
    return {sender, static_cast<std::uint8_t>(id), value};
}

Bytes intFrame(std::uint8_t sender, MessageId id, std::int32_t value)
{
    Bytes bytes{sender, static_cast<std::uint8_t>(id)};
    appendU32(bytes, static_cast<std::uint32_t>(value));
    return bytes;
}

Bytes emptyFrame(std::uint8_t sender, MessageId id)
{
    return {sender, static_cast<std::uint8_t>(id)};
}

Bytes textFrame(std::uint8_t sender, std::string_view text)
{
    Bytes bytes{sender, 3};
    appendText(bytes, text, 500);
    return bytes;
}

Bytes songSelectedFrame(std::uint8_t sender, std::uint32_t songId, std::string_view name,
                        std::int32_t difficulty, std::int32_t reserved, std::int32_t instrument)
{
    Bytes bytes{sender, 15};
    appendU32(bytes, songId);
    appendText(bytes, name, 64);
    appendU32(bytes, static_cast<std::uint32_t>(difficulty));
    appendU32(bytes, static_cast<std::uint32_t>(reserved));
    appendU32(bytes, static_cast<std::uint32_t>(instrument));
    return bytes;
}

Bytes scoreFrame(std::uint8_t sender, MessageId id, double score, std::int32_t hits,
                 std::int32_t judged)
{
    Bytes bytes{sender, static_cast<std::uint8_t>(id)};
    appendU32(bytes, 1);
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    // The double goes out low half first, which with appendU32 gives eight little-endian bytes;
    // memcpy reads its bits without breaking the aliasing rules.
    std::uint64_t bits;
    std::memcpy(&bits, &score, sizeof bits);
    appendU32(bytes, static_cast<std::uint32_t>(bits));
    appendU32(bytes, static_cast<std::uint32_t>(bits >> 32));
    appendU32(bytes, static_cast<std::uint32_t>(hits));
    appendU32(bytes, static_cast<std::uint32_t>(judged));
    return bytes;
}

} // namespace fbz::test
