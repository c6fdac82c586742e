#pragma once

#include "platform/socket/socket.h"

namespace fbz::test
{

// A connected pair on loopback: `client` and the server side `served`. The listener and the
// client close with it; `served` is the test's to close.
struct LoopbackConnection {
    SocketHandle listener = createTcpSocket();
    SocketHandle client = createTcpSocket();
    SocketHandle served = kInvalidSocket;
    LoopbackConnection()
    {
        bindSocket(listener, {kLoopbackAddress, 0});
        listenSocket(listener);
        connectSocket(client, {kLoopbackAddress, localPort(listener)});
        served = acceptSocket(listener, nullptr);
    }
    ~LoopbackConnection()
    {
        closeSocket(client);
        closeSocket(listener);
    }
    LoopbackConnection(const LoopbackConnection&) = delete;
    LoopbackConnection& operator=(const LoopbackConnection&) = delete;
};

} // namespace fbz::test
