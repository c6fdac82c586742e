#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fbz
{

// Little-endian field access at a byte position; every message is encoded and decoded field
// by field through these, never by laying a struct over the bytes.
void putU32(std::uint8_t* at, std::uint32_t value);
void putI32(std::uint8_t* at, std::int32_t value);
void putF32(std::uint8_t* at, float value);
void putF64(std::uint8_t* at, double value);
std::uint32_t getU32(const std::uint8_t* at);
std::int32_t getI32(const std::uint8_t* at);
float getF32(const std::uint8_t* at);
double getF64(const std::uint8_t* at);

// Zeroes the whole field, then copies at most `width` bytes of the text: a text that fills
// the field has no terminator.
void putText(std::uint8_t* field, int width, std::string_view text);
// The text of a field: up to its first zero byte, or the whole field when it has none.
std::string getText(const std::uint8_t* field, int width);

} // namespace fbz
