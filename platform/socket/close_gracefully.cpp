#include "platform/socket/close_gracefully.h"

#include <string>

namespace fbz
{

namespace
{
constexpr int kShutdownReadSize = 1024;
// A peer that keeps sending cannot hold the closing thread: after this many reads the socket
// is closed without waiting for the end of its stream.
constexpr int kMaxShutdownReads = 64;
} // namespace

bool closeGracefully(SocketHandle socket, LogSink& log)
{
    bool reachedEnd = false;
    if (shutdownSend(socket)) {
        char buffer[kShutdownReadSize];
        for (int reads = 0; reads < kMaxShutdownReads; ++reads) {
            const int received = recvSocket(socket, buffer, kShutdownReadSize);
            if (received > 0) {
                log.write(LogStream::Error, "");
                log.write(LogStream::Error, "FYI, received " + std::to_string(received) +
                                                " unexpected bytes during shutdown.");
                continue;
            }
            reachedEnd = received == 0;
            break;
        }
    }
    const bool closed = closeSocket(socket);
    return reachedEnd && closed;
}

} // namespace fbz
