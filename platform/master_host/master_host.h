#pragma once

#include <string>

namespace fbz
{

// The master server every game server announces itself to: the environment variable
// FBZ_MASTER_HOST when it is set and not empty, otherwise the host built into the program
// (the CMake cache variable FBZ_MASTER_HOST, "localhost" by default).
std::string defaultMasterHost();

} // namespace fbz
