/*
 * A blocking TCP client that talks to a server on the loopback address in whole protocol frames.
 * readFrame() collects received bytes in buffer_ and cuts one frame at a time from its front;
 * readUntil(), login() and quietFor() build on it. ended_ records that receiving has stopped, by a
 * close or an error, and is shared by the reading methods and waitClosed().
 */
#include "tests/support/test_client.h"

#include "net/frame_extraction.h"
#include "net/protocol.h"

#include <sys/socket.h>

#include <chrono>
#include <cstring>

namespace fbz::test
{

namespace
{

using Clock = std::chrono::steady_clock;

// Never negative: a deadline that has passed turns into a wait of 0 ms, a mere look.
int remainingMs(Clock::time_point deadline)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

TestClient::TestClient(std::uint16_t port, int receiveBufferBytes, std::uint32_t sourceAddress)
{
    socket_ = createTcpSocket();
    if (socket_ == kInvalidSocket)
        return;
    // Set before connecting, because TCP settles its window scaling during the handshake.
    if (receiveBufferBytes > 0)
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes,
                     sizeof receiveBufferBytes);
    // Port 0 lets the system pick the source port. When the bind fails, connected_ stays false and
    // the destructor still closes the socket.
    if (sourceAddress != 0 && !bindSocket(socket_, {sourceAddress, 0}))
        return;
    connected_ = connectSocket(socket_, {kLoopbackAddress, port});
}

TestClient::~TestClient()
{
    close();
}

void TestClient::close()
{
    if (socket_ != kInvalidSocket)
        closeSocket(socket_);
    socket_ = kInvalidSocket;
    connected_ = false;
}

bool TestClient::send(const Bytes& bytes)
{
    std::size_t sent = 0;
    // One call may take only part of the bytes, so the rest is offered again until all are gone.
    while (sent < bytes.size()) {
        const int result =
            sendSocket(socket_, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (result <= 0)
            return false;
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

std::uint8_t TestClient::login(std::string_view name)
{
    if (!send(versionFrame(name)))
        return 0;
    const Bytes reply = readUntil(MessageId::VersionReply);
    // Byte 1 of a frame is its message id, as readUntil() relies on, so the reader is handed the
    // frame from there. A result of 0 means the send failed or no reply came.
    return reply.empty() ? 0 : readVersionReply(reply.data() + 1).clientId;
}

Bytes TestClient::readFrame(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is scanned before the socket is touched: one receive can bring several
        // frames, and those left over are returned without waiting.
        const FrameView frame =
            scanFrame(buffer_.data(), static_cast<int>(buffer_.size()), kServerHighestMessageId);
        if (frame.scan == FrameScan::Complete) {
            Bytes result(buffer_.begin(), buffer_.begin() + frame.length);
            buffer_.erase(buffer_.begin(), buffer_.begin() + frame.length);
            return result;
        }
        if (frame.scan == FrameScan::UnknownId || ended_ || socket_ == kInvalidSocket)
            return {};
        if (!waitReadable(socket_, remainingMs(deadline)))
            return {};
        std::uint8_t chunk[4096];
        const int received = recvSocket(socket_, chunk, sizeof chunk);
        if (received <= 0) {
            ended_ = true;
            return {};
        }
        buffer_.insert(buffer_.end(), chunk, chunk + received);
    }
}

Bytes TestClient::readUntil(MessageId id, int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // All frames share one deadline, so a stream of other messages cannot prolong the wait.
        // Those other frames are dropped and cannot be read later.
        Bytes frame = readFrame(remainingMs(deadline));
        if (frame.empty() || frame[1] == static_cast<std::uint8_t>(id))
            return frame;
    }
}

bool TestClient::quietFor(int ms)
{
    // readFrame() also comes back empty when the connection ends, which does not count as quiet. A
    // frame that does arrive is consumed.
    return readFrame(ms).empty() && !ended_;
}

bool TestClient::waitClosed(int timeoutMs)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ended_) {
        if (!waitReadable(socket_, remainingMs(deadline)))
            return false;
        // Whatever still arrives is discarded without passing through buffer_, so it cannot be
        // read as frames afterwards.
        std::uint8_t chunk[4096];
        const int received = recvSocket(socket_, chunk, sizeof chunk);
        if (received <= 0)
            ended_ = true;
    }
    return true;
}

} // namespace fbz::test
