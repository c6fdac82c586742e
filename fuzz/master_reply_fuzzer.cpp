// Feeds arbitrary bytes to everything that reads a master server's reply or builds a request
// from a server name: no input may read out of bounds, and every parsed field stays within
// its width and terminated.
#include "net/master_requests.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view reply(reinterpret_cast<const char*>(data), size);

    std::vector<fbz::ServerListEntry> entries;
    fbz::parseServerList(reply, entries);
    for (const auto& entry : entries) {
        if (::strnlen(entry.name, sizeof entry.name) == sizeof entry.name ||
            ::strnlen(entry.version, sizeof entry.version) == sizeof entry.version ||
            ::strnlen(entry.address, sizeof entry.address) == sizeof entry.address)
            std::abort();
    }

    if (const auto host = fbz::findRedirectHost(reply)) {
        if (host->empty() || host->size() >= fbz::kMasterHostSize ||
            host->find_first_of("\r\n /\"") != std::string::npos)
            std::abort();
    }
    fbz::endsRootPage(reply);

    const std::string encoded = fbz::encodeServerName(reply);
    if (encoded.find_first_of("\r\n&#? ") != std::string::npos)
        std::abort();
    return 0;
}
