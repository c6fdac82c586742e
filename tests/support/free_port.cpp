#include "tests/support/free_port.h"

#include "platform/socket/socket.h"

namespace fbz::test
{

std::uint16_t freePort()
{
    const SocketHandle probe = createTcpSocket();
    bindSocket(probe, {kLoopbackAddress, 0});
    const std::uint16_t port = localPort(probe);
    closeSocket(probe);
    return port;
}

} // namespace fbz::test
