#pragma once

// Reading the requests of game servers: the target split into path and query, the add
// request's fields decoded and checked. Pure functions; the HTTP layer calls them with the
// request target exactly as it arrived.

#include "master/master_entry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace fbz
{

// What an add request asks for, checked and cleaned.
struct AddRequest {
    char name[kEntryNameSize];
    std::uint16_t port;
    std::uint8_t players;
    std::uint8_t maxPlayers;
    char version[kEntryVersionSize];
};

enum class AddQueryError {
    None,
    MissingField,
    DuplicateField,
    // A '%' without two hexadecimal digits after it, in any field.
    BadEscape,
    BadName,
    BadPort,
    BadPlayers,
    BadMaxPlayers,
    BadVersion,
};

// The text of the 400 reply for an error.
const char* addQueryErrorText(AddQueryError error);

// The part of a request target before '?', and the part after it (empty without '?').
std::string_view targetPath(std::string_view target);
std::string_view targetQuery(std::string_view target);

// Decodes every %XX; all other bytes, '+' included, stay as they are (the game sends a blank
// as %20 and a '+' as itself). False for a '%' without two hexadecimal digits.
bool percentDecode(std::string_view encoded, std::string& decoded);

// The name as it goes on the list: control bytes (line breaks included) and DEL removed,
// then cut to 63 bytes, so a name can never end a list line or start another one.
void cleanServerName(std::string_view decoded, char (&name)[kEntryNameSize]);

// Digits with at most one point inside, shorter than kEntryVersionSize ("0.900000").
bool isVersionText(std::string_view text);

// Reads and checks the query of an add request: name, port (1-65535), players and
// maxplayers (0-255), version (digits with at most one point). Other parameters are ignored;
// a field given twice is an error.
AddQueryError parseAddQuery(std::string_view query, AddRequest& request);

} // namespace fbz
