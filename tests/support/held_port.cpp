/*
 * Keeps a listening socket on a free port without accepting; port_ stays 0 unless both binding and
 * listening succeed.
 */
#include "tests/support/held_port.h"

#include "tests/support/free_port.h"

namespace fbz::test
{

HeldPort::HeldPort() : listener_(createTcpSocket())
{
    if (bindSocket(listener_, {0, freePort()}) && listenSocket(listener_))
        port_ = localPort(listener_);
}

HeldPort::~HeldPort()
{
    closeSocket(listener_);
}

bool HeldPort::reached() const
{
    // A queued connection makes the listener readable; the zero timeout only looks.
    return waitReadable(listener_, 0);
}

} // namespace fbz::test
