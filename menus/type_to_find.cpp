/*
 * Builds a search prefix from single key presses and looks it up by a linear scan. The caller
 * keeps the TypedPrefix between presses and passes its letters on.
 */
#include "menus/type_to_find.h"

#include <cwctype>

namespace fbz
{
namespace
{

bool startsWith(const std::wstring& text, const std::wstring& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::towlower(static_cast<std::wint_t>(text[i])) !=
            std::towlower(static_cast<std::wint_t>(prefix[i])))
            return false;
    }
    return true;
}

} // namespace

const std::wstring& typeLetter(TypedPrefix& typed, wchar_t letter, std::uint32_t nowMs)
{
    // The unsigned difference survives a wrap of the clock: from 0xFFFFFF00 to 200 is 456 ms, so
    // the prefix grows. Exactly 1000 ms still extends it.
    if (typed.letters.empty() ||
        static_cast<std::uint32_t>(nowMs - typed.lastLetterMs) > kTypingPauseMs)
        typed.letters.clear();
    typed.letters += letter;
    typed.lastLetterMs = nowMs;
    return typed.letters;
}

int findTypedRow(const std::vector<std::wstring>& names, const std::vector<std::wstring>& titles,
                 const std::wstring& prefix)
{
    // Every row starts with an empty prefix, so row 0 would match.
    if (prefix.empty())
        return -1;
    for (std::size_t row = 0; row < names.size(); ++row) {
        if (startsWith(names[row], prefix) ||
            (row < titles.size() && startsWith(titles[row], prefix)))
            return static_cast<int>(row);
    }
    return -1;
}

} // namespace fbz
