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
    // The join password; empty for none. Never printed.
    std::string password;
    // The index in the arguments of the password's value, so main can blank it out of the
    // process list; -1 without one.
    int passwordArgument = -1;
};

// The environment variable a service sets the join password in, so that it never shows in
// the process list; -password on the command line wins over it.
constexpr char kPasswordVariable[] = "FBZDS_PASSWORD";

// Reads fbzds's arguments in any order; each unknown one is reported on standard output
// and parsing goes on. A value-taking argument given last has no value: it is reported like
// an unknown one and ignored. Without -password the password is `environmentPassword` (the
// value of kPasswordVariable, null when it is not set).
StartParameters parseStartParameters(const std::vector<std::string>& arguments, LogSink& log,
                                     const char* environmentPassword = nullptr);

// The console's help lines of the start parameters, in the order they are listed.
std::vector<const char*> startParameterHelp();

} // namespace fbz
