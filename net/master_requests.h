#pragma once

// The texts the master server is sent and the reading of its replies. Pure functions over
// plain data; MasterServerClient does the socket work around them.

#include "net/master_protocol.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fbz
{

// Width of a master host text, terminator included.
constexpr std::size_t kMasterHostSize = 1024;
// Replies are read in pieces of this many bytes.
constexpr std::size_t kMasterReadPiece = 128;
// The answer to an add or delete request is read once, at most this many bytes.
constexpr std::size_t kMasterAckSize = 256;
// A root page or list reply longer than this is a failed request: a list of thousands of
// servers fits many times over, and a peer cannot make us grow memory without limit.
constexpr std::size_t kMasterReplyLimit = 1024 * 1024;

// Field widths of one server list entry, terminators included.
constexpr std::size_t kListNameSize = 64;
constexpr std::size_t kListVersionSize = 32;
constexpr std::size_t kListAddressSize = 32;

// One line of the master server's list: a game server that can be joined.
struct ServerListEntry {
    char name[kListNameSize];       // at most 63 characters, may hold blanks
    int players;                    // connections
    int maxPlayers;                 // capacity
    char version[kListVersionSize]; // as the server sent it, e.g. "0.900000"
    char address[kListAddressSize]; // dotted IPv4 address, ':', port
};

// The server name as it goes into the add request's query: the first 64 bytes (up to the
// terminator), blanks as "%20", and every byte that could end the request line, split the
// query or start another parameter (control bytes, '%', '&', '#', '?', bytes >= 0x80)
// percent-encoded, so a name can never add a parameter or a header.
std::string encodeServerName(std::string_view name);

std::string rootPageRequest(std::string_view host);
std::string addRequest(std::string_view encodedName, int port, int players, int maxPlayers,
                       float version, std::string_view host);
std::string deleteRequest(std::string_view host);
std::string listRequest(std::string_view host);

// True when a root page received so far is complete: it ends with "</html>".
bool endsRootPage(std::string_view page);

// True while a list reply received so far announces more than it holds: its header block is
// complete and names a Content-Length whose body has not fully arrived. A reply without that
// header is judged by the read rule alone.
bool awaitsDeclaredBody(std::string_view reply);

// The host named by the root page's first link when it has the form
// href="scheme://host/"> (a four-letter scheme); none for any other page.
std::optional<std::string> findRedirectHost(std::string_view page);

// Reads the list reply (headers included) into entries, in reply order. Returns false when
// the reply holds no "-list-" marker; a line that ends early ends the list.
bool parseServerList(std::string_view reply, std::vector<ServerListEntry>& entries);

} // namespace fbz
