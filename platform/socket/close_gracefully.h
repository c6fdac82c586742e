#pragma once

#include "platform/log/log_sink.h"
#include "platform/socket/socket.h"

namespace fbz
{

// Shuts the sending direction down, reads what the peer still sends until the end of the
// stream (logging unexpected bytes on the error stream), and closes the socket in every case.
// True when the end of the stream was reached and the close succeeded. On a non-blocking
// socket without pending data the read fails at once ("Operation would block").
bool closeGracefully(SocketHandle socket, LogSink& log = consoleLog());

} // namespace fbz
