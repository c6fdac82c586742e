/*
 * Picks the master host at run time, reading the environment on each call; a build without the
 * built-in name stops at the #error.
 */
#include "platform/master_host/master_host.h"

#include <cstdlib>

#ifndef FBZ_BUILT_IN_MASTER_HOST
#error "the build passes the built-in master host as FBZ_BUILT_IN_MASTER_HOST"
#endif

namespace fbz
{

std::string defaultMasterHost()
{
    const char* fromEnvironment = std::getenv("FBZ_MASTER_HOST");
    if (fromEnvironment != nullptr && fromEnvironment[0] != '\0')
        return fromEnvironment;
    return FBZ_BUILT_IN_MASTER_HOST;
}

} // namespace fbz
