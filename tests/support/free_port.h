#pragma once

#include <cstdint>

namespace fbz::test
{

// A TCP port that nothing is bound to on any address at the moment, outside the range the
// system picks for outgoing connections, so no client connection takes it before it is used.
std::uint16_t freePort();

} // namespace fbz::test
