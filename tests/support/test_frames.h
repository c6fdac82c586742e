/*
 * Declares builders for single protocol frames, returned as Bytes, a plain byte vector. Every
 * builder puts the sender in byte 0 and the message kind in byte 1; the payload after them has a
 * size that depends on the builder, not on the values given.
 */
#pragma once

#include "net/messages.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace fbz::test
{

using Bytes = std::vector<std::uint8_t>;

// Frames written byte by byte, independently of the protocol module's builders.
Bytes versionFrame(std::string_view name, std::uint32_t versionBits = 0x3F666666u,
                   std::string_view password = {});
Bytes byteFrame(std::uint8_t sender, MessageId id, std::uint8_t value);
Bytes intFrame(std::uint8_t sender, MessageId id, std::int32_t value);
Bytes emptyFrame(std::uint8_t sender, MessageId id);
Bytes textFrame(std::uint8_t sender, std::string_view text);
Bytes songSelectedFrame(std::uint8_t sender, std::uint32_t songId, std::string_view name,
                        std::int32_t difficulty, std::int32_t reserved, std::int32_t instrument);
Bytes scoreFrame(std::uint8_t sender, MessageId id, double score, std::int32_t hits,
                 std::int32_t judged);

} // namespace fbz::test
