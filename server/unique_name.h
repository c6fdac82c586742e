#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fbz
{

// Longest player name the server keeps (the 64-byte field with its terminator).
constexpr std::size_t kMaxPlayerNameLength = 63;

// Makes a newcomer's name unique against the names of the other connections, in list order:
// each equal name turns the name so far into "%s(%d)" with the newcomer's id, cutting the
// name to its first 58 characters when the result would be longer than 63; later names are
// compared with the new name.
std::string uniqueName(std::string_view name, std::uint8_t clientId,
                       const std::vector<std::string_view>& otherNames);

} // namespace fbz
