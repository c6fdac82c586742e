#pragma once

#include "net/protocol.h"
#include "platform/log/log_sink.h"

#include <string>
#include <vector>

namespace fbz
{

struct StartParameters {
    std::string name = "FBZ server"; // at most 63 characters
    int port = kDefaultPort;
    int maxPlayers = 4; // kept in 8 bits by the server
    bool lanOnly = false;
};

// Reads fbzds's arguments in any order; each unknown one is reported on standard output
// and parsing goes on. A value-taking argument given last has no value: it is reported like
// an unknown one and ignored.
StartParameters parseStartParameters(const std::vector<std::string>& arguments, LogSink& log);

} // namespace fbz
