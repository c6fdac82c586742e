#pragma once
// The end of a game process started by a driver.
#include <sys/types.h>

namespace fbz::xdriver
{

// Waits up to timeoutSeconds for the child to end; its exit code, or -1 when it ended on a
// signal or did not end in time (it is then killed and reaped).
int waitForChildExit(pid_t child, int timeoutSeconds);

} // namespace fbz::xdriver
