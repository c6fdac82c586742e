#pragma once

#include "net/messages.h"
#include "platform/socket/socket.h"
#include "tests/support/recording_log.h"
#include "tests/support/test_frames.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fbz::test
{

// A game protocol client on loopback with a blocking socket, reading whole frames.
class TestClient
{
  public:
    // receiveBufferBytes > 0 shrinks the socket's receive buffer before connecting; a
    // sourceAddress (host byte order, e.g. 127.0.0.2) other than 0 is bound before connecting,
    // so the server sees the connection come from there.
    explicit TestClient(std::uint16_t port, int receiveBufferBytes = 0,
                        std::uint32_t sourceAddress = 0);
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    bool connected() const { return connected_; }
    SocketHandle socket() const { return socket_; }
    bool send(const Bytes& bytes);
    // Sends Version and reads the VersionReply; 0 when none came.
    std::uint8_t login(std::string_view name);
    // Next whole frame, or empty on time-out or end of stream.
    Bytes readFrame(int timeoutMs = kWaitMs);
    // Reads frames until one of kind `id`; earlier frames are lost. Empty on time-out.
    Bytes readUntil(MessageId id, int timeoutMs = kWaitMs);
    // True when no frame arrives within the time.
    bool quietFor(int ms);
    // True when the server closed the connection (end of stream or reset) within the time;
    // frames still arriving are read and thrown away.
    bool waitClosed(int timeoutMs = kWaitMs);
    void close();

  private:
    SocketHandle socket_ = kInvalidSocket;
    bool connected_ = false;
    bool ended_ = false;
    Bytes buffer_;
};

} // namespace fbz::test
