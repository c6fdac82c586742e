#pragma once

#include <cstdint>

namespace fbz::test
{

// A TCP port on loopback that nothing listens on at the moment.
std::uint16_t freePort();

} // namespace fbz::test
