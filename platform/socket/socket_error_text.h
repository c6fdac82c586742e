#pragma once

#include <string>
#include <string_view>

namespace fbz
{

struct WinsockError {
    int code;
    const char* text;
};

// The texts of the Winsock error codes, sorted by code.
extern const WinsockError WinsockErrorTable[50];

// The text of a code by binary search over the table, or "unknown error".
const char* winsockErrorText(int code);

// prefix + ": " + text + " (" + code + ")". Code 0 stands for the calling thread's last
// socket error, e.g. "Read error: Connection reset by peer (10054)".
std::string socketErrorText(std::string_view prefix, int code);

} // namespace fbz
