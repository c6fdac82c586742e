#pragma once

// A minimal HTTP/1.1 client for the benchmark: one request per connection from a chosen
// loopback source address, read until the server closes.

#include <cstdint>
#include <string>

namespace fbz::bench
{

// The loopback address 127.1.0.0 + n in host byte order; sources are spread so no per-address
// limit or cap of the server is met unless a benchmark wants it.
std::uint32_t sourceAddress(std::uint32_t n);

// A TCP connection from `source` to the loopback port `port`; -1 when it could not be made.
int connectFrom(std::uint32_t source, std::uint16_t port);

// Bytes of the whole reply, headers included; -1 when the exchange failed.
long getOnce(std::uint32_t source, std::uint16_t port, const std::string& target);

} // namespace fbz::bench
