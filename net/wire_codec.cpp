/*
 * Converts numbers and text to and from the bytes of a message field. Shifts put the least
 * significant byte first whatever the host's byte order, and the signed and 32-bit float forms
 * pass their bit patterns through putU32 and getU32. No bounds are checked here: the caller must
 * supply a position with enough bytes behind it for the type or width.
 */
#include "net/wire_codec.h"

#include <cstring>

namespace fbz
{

void putU32(std::uint8_t* at, std::uint32_t value)
{
    // Shifts of 0, 8, 16 and 24 take the bytes from the low end: 0x3F666666 is stored as 66 66 66
    // 3F.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void putI32(std::uint8_t* at, std::int32_t value)
{
    putU32(at, static_cast<std::uint32_t>(value));
}

void putF32(std::uint8_t* at, float value)
{
    std::uint32_t bits;
    // Copies the bit pattern; a cast to an integer would convert the value and turn 0.9 into 0.
    std::memcpy(&bits, &value, sizeof bits);
    putU32(at, bits);
}

void putF64(std::uint8_t* at, double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::uint32_t getU32(const std::uint8_t* at)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(at[i]) << (8 * i);
    return value;
}

std::int32_t getI32(const std::uint8_t* at)
{
    return static_cast<std::int32_t>(getU32(at));
}

float getF32(const std::uint8_t* at)
{
    const std::uint32_t bits = getU32(at);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double getF64(const std::uint8_t* at)
{
    std::uint64_t bits = 0;
    // Each byte is widened to 64 bits before the shift, because shifting a promoted int by 32 or
    // more is undefined.
    for (int i = 0; i < 8; ++i)
        bits |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void putText(std::uint8_t* field, int width, std::string_view text)
{
    // Clears the tail too, so bytes of an earlier message in a reused buffer are not sent and
    // getText finds the end of a short text.
    std::memset(field, 0, static_cast<std::size_t>(width));
    const std::size_t count = text.size() < static_cast<std::size_t>(width)
                                  ? text.size()
                                  : static_cast<std::size_t>(width);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (count > 0)
        std::memcpy(field, text.data(), count);
}

std::string getText(const std::uint8_t* field, int width)
{
    const void* zero = std::memchr(field, 0, static_cast<std::size_t>(width));
    const std::size_t length =
        zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - field)
             : static_cast<std::size_t>(width);
    return std::string(reinterpret_cast<const char*>(field), length);
}

} // namespace fbz
