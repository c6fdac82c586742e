// Feeds arbitrary bytes to fbzmaster's request decoding as the query of an add request: no
// input may read out of bounds, an accepted request's fields are within their ranges and
// widths, and its list line, read by the game's own list parser, is exactly one entry with
// the same address, counts, version and name (a name can never forge a line).
#include "master/entry_store.h"
#include "master/request_decoding.h"
#include "net/master_requests.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace
{

constexpr std::uint32_t kPeer = 0xC0A80001; // 192.168.0.1

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    fbz::targetPath(input);
    std::string decoded;
    fbz::percentDecode(input, decoded);
    char cleaned[fbz::kEntryNameSize];
    fbz::cleanServerName(decoded, cleaned);
    check(::strnlen(cleaned, sizeof cleaned) < sizeof cleaned);

    fbz::AddRequest request;
    std::memset(&request, 0xAA, sizeof request);
    if (fbz::parseAddQuery(fbz::targetQuery(input).empty() ? input : fbz::targetQuery(input),
                           request) != fbz::AddQueryError::None)
        return 0;
    const std::size_t nameLength = ::strnlen(request.name, sizeof request.name);
    check(nameLength < sizeof request.name);
    for (std::size_t i = 0; i < nameLength; ++i)
        check(static_cast<unsigned char>(request.name[i]) >= 0x20 && request.name[i] != 0x7F);
    check(request.port >= 1);
    check(fbz::isVersionText(
        std::string_view(request.version, ::strnlen(request.version, sizeof request.version))));

    fbz::EntryStore store;
    fbz::MasterEntry entry{};
    entry.key = {kPeer, request.port};
    entry.players = request.players;
    entry.maxPlayers = request.maxPlayers;
    std::memcpy(entry.name, request.name, sizeof entry.name);
    std::memcpy(entry.version, request.version, sizeof entry.version);
    fbz::addEntry(store, entry, fbz::StoreLimits{});
    std::vector<fbz::ServerListEntry> listed;
    check(fbz::parseServerList(fbz::renderList(store), listed));
    check(listed.size() == 1);
    check(fbz::endpointText(entry.key) == listed[0].address);
    check(listed[0].players == request.players && listed[0].maxPlayers == request.maxPlayers);
    check(std::strcmp(listed[0].version, request.version) == 0);
    // The game's parser skips white space before the first field only; the name keeps its
    // leading blanks and loses nothing else.
    check(std::strcmp(listed[0].name, request.name) == 0);
    return 0;
}
