#include "tests/support/free_port.h"

#include "platform/socket/socket.h"

#include <fstream>
#include <random>

namespace fbz::test
{

namespace
{

// Ports below the range the system hands out for outgoing connections: a test's many client
// connections (floods, churn) never take one of these between the probe and the server's bind.
constexpr std::uint16_t kLowestTestPort = 10000;
constexpr int kDefaultEphemeralStart = 32768;
constexpr int kAttempts = 200;

int ephemeralStart()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    int low = 0;
    if (!(range >> low) || low <= kLowestTestPort)
        return kDefaultEphemeralStart;
    return low;
}

// Free on every address, as a server binding 0.0.0.0 needs it.
bool bindable(std::uint16_t port)
{
    const SocketHandle probe = createTcpSocket();
    const bool bound = probe != kInvalidSocket && bindSocket(probe, {0, port});
    if (probe != kInvalidSocket)
        closeSocket(probe);
    return bound;
}

} // namespace

std::uint16_t freePort()
{
    thread_local std::mt19937 pick(std::random_device{}());
    std::uniform_int_distribution<int> port(kLowestTestPort, ephemeralStart() - 1);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const auto candidate = static_cast<std::uint16_t>(port(pick));
        if (bindable(candidate))
            return candidate;
    }
    // Every try was taken: let the system choose.
    const SocketHandle probe = createTcpSocket();
    bindSocket(probe, {0, 0});
    const std::uint16_t chosen = localPort(probe);
    closeSocket(probe);
    return chosen;
}

} // namespace fbz::test
