/*
 * Turns the raw target of a request into checked values. parseAddQuery() splits the query into
 * pairs, decodes the values of known keys into one slot per field, and then checks the slots in a
 * fixed order, so the first failing check names the error. The request is filled in only when all
 * of them pass.
 */
#include "master/request_decoding.h"

#include "net/master_protocol.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace fbz
{

namespace
{

// Enough digits for 65535; a longer number text is out of range whatever its value.
constexpr std::size_t kMostNumberDigits = 5;
constexpr unsigned kHighestPort = 65535;
constexpr unsigned kHighestPlayerCount = 255;
constexpr unsigned char kDelete = 0x7F;

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The length is checked before the sum, so the value stays at or below 99999 and cannot overflow.
// Leading zeros count as digits: "00080" gives 80, while "000080" is refused for its length.
std::optional<unsigned> boundedNumber(std::string_view text, unsigned low, unsigned high)
{
    if (text.empty() || text.size() > kMostNumberDigits ||
        !std::all_of(text.begin(), text.end(), isDigit))
        return std::nullopt;
    unsigned value = 0;
    for (char c : text)
        value = value * 10 + static_cast<unsigned>(c - '0');
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

// The fields of an add request in the order of the table below.
enum Field { kName, kPort, kPlayers, kMaxPlayers, kVersion, kFieldCount };
// The position of a key here is the index of its slot in parseAddQuery(), so both lists must
// change together.
constexpr std::string_view kFieldKeys[kFieldCount] = {
    kMasterNameKey, kMasterPortKey, kMasterPlayersKey, kMasterMaxPlayersKey, kMasterVersionKey};

} // namespace

const char* addQueryErrorText(AddQueryError error)
{
    switch (error) {
    case AddQueryError::None:
        return "ok";
    case AddQueryError::MissingField:
        return "name, port, players, maxplayers and version are required";
    case AddQueryError::DuplicateField:
        return "a field is given twice";
    case AddQueryError::BadEscape:
        return "a '%' must be followed by two hexadecimal digits";
    case AddQueryError::BadName:
        return "name must be at most 64 bytes";
    case AddQueryError::BadPort:
        return "port must be a number between 1 and 65535";
    case AddQueryError::BadPlayers:
        return "players must be a number between 0 and 255";
    case AddQueryError::BadMaxPlayers:
        return "maxplayers must be a number between 0 and 255";
    case AddQueryError::BadVersion:
        return "version must be a number";
    }
    return "bad request";
}

// Since both ends must be digits, a point can only stand inside: "0.9" and "9" pass, ".9", "9."
// and "1.2.3" do not.
bool isVersionText(std::string_view text)
{
    if (text.empty() || text.size() >= kEntryVersionSize || !isDigit(text.front()) ||
        !isDigit(text.back()))
        return false;
    std::size_t points = 0;
    for (char c : text) {
        if (c == '.')
            ++points;
        else if (!isDigit(c))
            return false;
    }
    return points <= 1;
}

std::string_view targetPath(std::string_view target)
{
    // Without a '?' find() gives npos, and substr() then takes the whole target.
    return target.substr(0, target.find('?'));
}

std::string_view targetQuery(std::string_view target)
{
    const std::size_t mark = target.find('?');
    return mark == std::string_view::npos ? std::string_view() : target.substr(mark + 1);
}

bool percentDecode(std::string_view encoded, std::string& decoded)
{
    decoded.clear();
    for (std::size_t i = 0; i < encoded.size(); ++i) {
        if (encoded[i] != '%') {
            decoded += encoded[i];
            continue;
        }
        // Both digits must lie inside the text: "%4" has size 2 and fails here, "%41" has size 3
        // and becomes 4 * 16 + 1 = 65, an 'A'.
        if (i + 2 >= encoded.size())
            return false;
        const int high = hexValue(encoded[i + 1]);
        const int low = hexValue(encoded[i + 2]);
        if (high < 0 || low < 0)
            return false;
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits, so a decoded '%' is not decoded again: "%2541" becomes "%41".
        i += 2;
    }
    return true;
}

void cleanServerName(std::string_view decoded, char (&name)[kEntryNameSize])
{
    std::memset(name, 0, sizeof name);
    std::size_t length = 0;
    for (char c : decoded) {
        // Where char is signed, bytes from 0x80 up would be negative and fall below 0x20, and the
        // letters of UTF-8 names would be lost.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == kDelete)
            continue;
        // Keeps the last byte zero as the terminator. Removed bytes do not count towards the
        // length.
        if (length + 1 == sizeof name)
            break;
        name[length++] = c;
    }
}

AddQueryError parseAddQuery(std::string_view query, AddRequest& request)
{
    std::optional<std::string> values[kFieldCount];
    while (!query.empty()) {
        const std::size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        // For "a=1&b=2" the end is 3 and four bytes go, leaving "b=2". The last pair has no '&'
        // after it, and the clamp keeps the prefix from exceeding the text.
        query.remove_prefix(std::min(end + 1, query.size()));
        const std::size_t equals = std::min(pair.find('='), pair.size());
        const std::string_view key = pair.substr(0, equals);
        // A key without '=' gets an empty value, which still counts as given.
        const std::string_view value = pair.substr(std::min(equals + 1, pair.size()));
        const auto* known = std::find(std::begin(kFieldKeys), std::end(kFieldKeys), key);
        // Unknown keys are skipped before decoding, so a bad escape in their value is no error.
        // Keys are compared as sent, without decoding.
        if (known == std::end(kFieldKeys))
            continue;
        auto& slot = values[known - std::begin(kFieldKeys)];
        // Tests whether the slot was filled, not whether it holds text, so "name=&name=x" is a
        // duplicate too.
        if (slot)
            return AddQueryError::DuplicateField;
        std::string decoded;
        if (!percentDecode(value, decoded))
            return AddQueryError::BadEscape;
        slot = std::move(decoded);
    }
    // Reached only after the whole query was read, so a duplicate or a bad escape is reported
    // ahead of a missing field.
    for (const auto& value : values)
        if (!value)
            return AddQueryError::MissingField;

    // A game server sends the first kMasterNameBytes of its name; a longer one comes from
    // none, and is refused rather than cut.
    if (values[kName]->size() > kMasterNameBytes)
        return AddQueryError::BadName;
    const auto port = boundedNumber(*values[kPort], 1, kHighestPort);
    if (!port)
        return AddQueryError::BadPort;
    const auto players = boundedNumber(*values[kPlayers], 0, kHighestPlayerCount);
    if (!players)
        return AddQueryError::BadPlayers;
    const auto maxPlayers = boundedNumber(*values[kMaxPlayers], 0, kHighestPlayerCount);
    if (!maxPlayers)
        return AddQueryError::BadMaxPlayers;
    if (!isVersionText(*values[kVersion]))
        return AddQueryError::BadVersion;

    cleanServerName(*values[kName], request.name);
    // The ranges checked above make these narrowing casts lossless.
    request.port = static_cast<std::uint16_t>(*port);
    request.players = static_cast<std::uint8_t>(*players);
    request.maxPlayers = static_cast<std::uint8_t>(*maxPlayers);
    std::memset(request.version, 0, sizeof request.version);
    // isVersionText() accepts only texts shorter than the array, so at least one zero byte remains
    // after the copy.
    std::memcpy(request.version, values[kVersion]->data(), values[kVersion]->size());
    return AddQueryError::None;
}

} // namespace fbz
