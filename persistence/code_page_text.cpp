/*
 * Converts text one character at a time with the C library's multibyte functions, so the results
 * depend on the process locale in force at the call. Invalid input is replaced and the conversion
 * goes on, and the functions that write a field end it with a NUL unless its width is 0.
 */
#include "persistence/code_page_text.h"

#include <climits>
#include <cstring>
#include <cwchar>

namespace fbz
{

std::wstring toWide(const char* text)
{
    std::wstring wide;
    std::mbstate_t state{};
    const char* at = text;
    std::size_t left = std::strlen(text);
    while (left > 0) {
        wchar_t ch = 0;
        std::size_t used = std::mbrtowc(&ch, at, left, &state);
        // The two values mean an invalid sequence and one cut off by the end of the text. One byte
        // is then taken as unsigned, so 0xE9 becomes 233, and the state is reset because an error
        // leaves it unspecified.
        if (used == static_cast<std::size_t>(-1) || used == static_cast<std::size_t>(-2)) {
            ch = static_cast<unsigned char>(*at);
            used = 1;
            state = std::mbstate_t{};
        }
        wide.push_back(ch);
        at += used;
        left -= used;
    }
    return wide;
}

void toMultibyte(const wchar_t* text, char* field, std::size_t width)
{
    // A field of width 0 has no room even for the NUL, and width - 1 would wrap to a huge number.
    if (width == 0)
        return;
    std::size_t length = 0;
    std::mbstate_t state{};
    for (const wchar_t* at = text; *at != L'\0'; ++at) {
        char bytes[MB_LEN_MAX];
        std::size_t count = std::wcrtomb(bytes, *at, &state);
        if (count == static_cast<std::size_t>(-1)) {
            bytes[0] = '?';
            count = 1;
            state = std::mbstate_t{};
        }
        // Stops before a character that would not fit whole: in a field of 4 bytes, a second
        // 2-byte character would need 4 of the 3 usable bytes.
        if (length + count > width - 1)
            break;
        std::memcpy(field + length, bytes, count);
        length += count;
    }
    field[length] = '\0';
}

void copyToField(const char* text, char* field, std::size_t width)
{
    if (width == 0)
        return;
    std::size_t length = std::strlen(text);
    if (length > width - 1)
        length = width - 1;
    std::memcpy(field, text, length);
    field[length] = '\0';
}

} // namespace fbz
