#pragma once

#include <cstdint>
#include <string>

namespace fbz
{

// One whole line on standard output or standard error, flushed at once; safe from any thread.
void writeOutputLine(const std::string& line);
void writeErrorLine(const std::string& line);

// The wall clock in ms since the epoch: entry ages must survive a restart of the master.
std::int64_t wallClockMs();

} // namespace fbz
