/*
 * Checks how the host is chosen: a non-empty FBZ_MASTER_HOST wins, while an unset or empty one
 * gives the built-in host.
 */
#include "platform/master_host/master_host.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

TEST(DefaultMasterHost, EnvironmentOverridesTheBuiltInHost)
{
    unsetenv("FBZ_MASTER_HOST");
    std::string builtIn = fbz::defaultMasterHost();
    EXPECT_FALSE(builtIn.empty());

    setenv("FBZ_MASTER_HOST", "list.example.net", 1);
    EXPECT_EQ(fbz::defaultMasterHost(), "list.example.net");

    setenv("FBZ_MASTER_HOST", "", 1);
    EXPECT_EQ(fbz::defaultMasterHost(), builtIn) << "an empty variable is not a host";
    unsetenv("FBZ_MASTER_HOST");
}

} // namespace
