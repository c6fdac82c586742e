#pragma once

// The command line of fbzmaster.

#include "master/entry_store.h"
#include "net/master_protocol.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fbz
{

struct MasterOptions {
    std::uint32_t listenAddress = 0;              // IPv4, host byte order; 0 is every address
    std::uint16_t listenPort = kMasterServerPort; // where the game always connects
    std::string databasePath = "fbzmaster.db";
    // When set, the root page links to http://HOST/ and the game moves to that host.
    std::string redirectHost;
    StoreLimits limits;
    // Seconds a client has to send its whole request; also the idle limit of a connection.
    unsigned requestTimeoutSeconds = 10;
    unsigned connectionLimit = 1000;
    unsigned connectionsPerAddress = 32;
    unsigned threads = 2;
    bool help = false;
};

// Reads the arguments after the program name; false with the reason in `error`.
bool parseMasterOptions(const std::vector<std::string>& arguments, MasterOptions& options,
                        std::string& error);

// A host name the root page may link to: letters, digits, '-', '.', '_', at most 253 bytes.
bool isRedirectHost(const std::string& host);

// The --help text: one line per option with its default.
const std::string& masterUsage();

} // namespace fbz
