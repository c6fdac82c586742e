#pragma once

#include <cstddef>
#include <string>

namespace fbz
{

// Conversions between the user's code page (the process locale's multibyte text) and the
// engine's wide text.

// Multibyte text to wide text. Bytes that are not valid in the code page are taken one by
// one as their own code, so no input is ever lost or rejected.
std::wstring toWide(const char* text);

// Wide text into a fixed-size field of width bytes, NUL included, cut at the last whole
// character that fits. Characters the code page cannot hold become '?'.
void toMultibyte(const wchar_t* text, char* field, std::size_t width);

// Copies text into a fixed-size field of width bytes, cut to width - 1 bytes.
void copyToField(const char* text, char* field, std::size_t width);

} // namespace fbz
