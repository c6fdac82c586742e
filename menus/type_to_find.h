#pragma once
// Finding an entry of a long list by typing its first letters, as file managers do: letters
// typed in quick succession add up to one prefix, a pause starts a new one.
#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

// Milliseconds after the last letter within which the next one extends the prefix.
constexpr std::uint32_t kTypingPauseMs = 1000;

struct TypedPrefix {
    std::wstring letters;
    std::uint32_t lastLetterMs = 0;
};

// Adds a letter typed at `nowMs` (a millisecond clock that may wrap) and returns the prefix.
const std::wstring& typeLetter(TypedPrefix& typed, wchar_t letter, std::uint32_t nowMs);

// The first row whose name or title starts with `prefix`, ignoring case; -1 when none does.
// `titles` may be shorter than `names` (rows without a title).
int findTypedRow(const std::vector<std::wstring>& names, const std::vector<std::wstring>& titles,
                 const std::wstring& prefix);

} // namespace fbz
