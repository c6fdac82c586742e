#include "net/master_requests.h"

#include "net/master_protocol.h"

#include <cctype>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace fbz
{

namespace
{

constexpr std::string_view kLinkMarker = "href=\"";
// "href=\"" plus a scheme of four letters, ':' and two slashes.
constexpr std::size_t kLinkHostOffset = 13;
// The host ends before the slash and quotation mark that close the link.
constexpr std::size_t kLinkTail = 2;
constexpr std::string_view kListMarker = "-list-";
// The marker and its line end.
constexpr std::size_t kListStartOffset = 7;

bool needsPercentEncoding(unsigned char byte)
{
    return byte < 0x20 || byte >= 0x7F || byte == '%' || byte == '&' || byte == '#' || byte == '?';
}

std::string hostRequest(std::string_view path, std::string_view host)
{
    std::string text = "GET ";
    text += path;
    text += " HTTP/1.1\r\nHost: ";
    text += host;
    text += "\r\n\r\n";
    return text;
}

bool isHostByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// The token that starts at pos (after blanks and tabs) and ends at white space or lineEnd;
// empty when there is none. pos is left behind the token.
std::string_view readToken(std::string_view text, std::size_t& pos, std::size_t lineEnd)
{
    while (pos < lineEnd && isBlankOrTab(text[pos]))
        ++pos;
    std::size_t start = pos;
    while (pos < lineEnd && !isWhiteSpace(text[pos]))
        ++pos;
    return text.substr(start, pos - start);
}

// Steps behind the next blank of the line; false when the line has none.
bool skipPastBlank(std::string_view text, std::size_t& pos, std::size_t lineEnd)
{
    std::size_t blank = text.find(' ', pos);
    if (blank == std::string_view::npos || blank >= lineEnd)
        return false;
    pos = blank + 1;
    return true;
}

// Decimal value of a token with an optional sign, saturated to the int range; a token
// that is not a number reads as 0, like the C library's conversion.
int tokenNumber(std::string_view token)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+'))
        negative = token[i++] == '-';
    long long value = 0;
    for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
        value = value * 10 + (token[i] - '0');
        if (value > std::numeric_limits<int>::max()) {
            value = std::numeric_limits<int>::max() + 1LL;
            break;
        }
    }
    if (negative)
        value = -value;
    return static_cast<int>(std::clamp<long long>(value, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max()));
}

void copyCut(char* field, std::size_t fieldSize, std::string_view text)
{
    std::size_t length = std::min(text.size(), fieldSize - 1);
    std::memset(field, 0, fieldSize);
    std::memcpy(field, text.data(), length);
}

} // namespace

std::string encodeServerName(std::string_view name)
{
    static const char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    std::size_t length = std::min(name.size(), kMasterNameBytes);
    for (std::size_t i = 0; i < length && name[i] != '\0'; ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        if (byte == ' ') {
            encoded += "%20";
        } else if (needsPercentEncoding(byte)) {
            encoded += '%';
            encoded += hexDigits[byte >> 4];
            encoded += hexDigits[byte & 0x0F];
        } else {
            encoded += static_cast<char>(byte);
        }
    }
    return encoded;
}

std::string rootPageRequest(std::string_view host)
{
    return hostRequest(kMasterRootPath, host);
}

std::string addRequest(std::string_view encodedName, int port, int players, int maxPlayers,
                       float version, std::string_view host)
{
    std::string path(kMasterAddPath);
    auto add = [&path](char separator, std::string_view key, std::string_view value) {
        path += separator;
        path += key;
        path += '=';
        path += value;
    };
    add('?', kMasterNameKey, encodedName);
    add('&', kMasterPortKey, std::to_string(port));
    add('&', kMasterPlayersKey, std::to_string(players));
    add('&', kMasterMaxPlayersKey, std::to_string(maxPlayers));
    // to_string writes a double as "%f" does: "0.900000".
    add('&', kMasterVersionKey, std::to_string(static_cast<double>(version)));
    return hostRequest(path, host);
}

std::string deleteRequest(std::string_view host)
{
    return hostRequest(kMasterDeletePath, host);
}

std::string listRequest(std::string_view host)
{
    return hostRequest(kMasterListPath, host);
}

bool endsRootPage(std::string_view page)
{
    constexpr std::string_view closing = "</html>";
    return page.size() >= closing.size() && page.substr(page.size() - closing.size()) == closing;
}

bool awaitsDeclaredBody(std::string_view reply)
{
    constexpr std::string_view headerEnd = "\r\n\r\n";
    constexpr std::string_view lengthField = "\r\ncontent-length:";
    const std::size_t bodyStart = reply.find(headerEnd);
    if (bodyStart == std::string_view::npos)
        return false;
    std::string headers(reply.substr(0, bodyStart));
    for (char& c : headers)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const std::size_t field = headers.find(lengthField);
    if (field == std::string::npos)
        return false;
    std::size_t at = field + lengthField.size();
    while (at < headers.size() && (headers[at] == ' ' || headers[at] == '\t'))
        ++at;
    std::size_t bodyLength = 0;
    bool digits = false;
    // A length beyond the reply cap cannot arrive anyway; stop counting there.
    for (; at < headers.size() && std::isdigit(static_cast<unsigned char>(headers[at])) &&
           bodyLength <= kMasterReplyLimit;
         ++at) {
        bodyLength = bodyLength * 10 + static_cast<std::size_t>(headers[at] - '0');
        digits = true;
    }
    return digits && reply.size() - (bodyStart + headerEnd.size()) < bodyLength;
}

std::optional<std::string> findRedirectHost(std::string_view page)
{
    std::size_t marker = page.find(kLinkMarker);
    if (marker == std::string_view::npos)
        return std::nullopt;
    std::size_t close = page.find('>', marker + kLinkMarker.size());
    if (close == std::string_view::npos)
        return std::nullopt;
    std::size_t span = close - marker;
    if (span <= kLinkHostOffset + kLinkTail)
        return std::nullopt;
    std::size_t length = span - kLinkHostOffset - kLinkTail;
    if (length >= kMasterHostSize)
        return std::nullopt;
    // Only a link of the expected form names a host; a relative link or other text
    // between the marker and '>' must not become the Host header of later requests.
    std::string_view scheme = page.substr(marker + kLinkMarker.size(), 7);
    if (!std::all_of(scheme.begin(), scheme.begin() + 4, isLetter) || scheme.substr(4) != "://")
        return std::nullopt;
    if (page[close - 2] != '/' || page[close - 1] != '"')
        return std::nullopt;
    std::string_view host = page.substr(marker + kLinkHostOffset, length);
    if (!std::all_of(host.begin(), host.end(), isHostByte))
        return std::nullopt;
    return std::string(host);
}

bool parseServerList(std::string_view reply, std::vector<ServerListEntry>& entries)
{
    std::size_t marker = reply.find(kListMarker);
    if (marker == std::string_view::npos)
        return false;
    std::size_t pos = marker + kListStartOffset;
    while (pos < reply.size()) {
        while (pos < reply.size() && isWhiteSpace(reply[pos]))
            ++pos;
        std::size_t lineEnd = std::min(reply.find('\n', pos), reply.size());
        std::string_view fields[4];
        bool complete = true;
        for (int i = 0; i < 4 && complete; ++i) {
            if (i > 0 && !skipPastBlank(reply, pos, lineEnd))
                complete = false;
            else
                fields[i] = readToken(reply, pos, lineEnd);
            complete = complete && !fields[i].empty();
        }
        if (!complete || !skipPastBlank(reply, pos, lineEnd))
            break;
        std::string_view name = reply.substr(pos, lineEnd - pos);
        // A line end of CR LF is not part of the name.
        if (!name.empty() && name.back() == '\r')
            name.remove_suffix(1);
        ServerListEntry entry{};
        copyCut(entry.address, sizeof entry.address, fields[0]);
        entry.players = tokenNumber(fields[1]);
        entry.maxPlayers = tokenNumber(fields[2]);
        copyCut(entry.version, sizeof entry.version, fields[3]);
        copyCut(entry.name, sizeof entry.name, name);
        entries.push_back(entry);
        pos = lineEnd + 1;
    }
    return true;
}

} // namespace fbz
