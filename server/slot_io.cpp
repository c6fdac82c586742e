#include "server/game_server.h"

#include "platform/socket/close_gracefully.h"
#include "platform/socket/socket_error.h"

#include <chrono>
#include <cstring>

namespace fbz
{

namespace
{
const char kDroppedFrame[] = "Send buffer to small, packet was dropped.";
// A client that stops reading has every frame for it dropped; the line is written at most
// this often per client, so such a client cannot make the server spend its time logging.
constexpr std::chrono::seconds kDropLogInterval{1};

// Called under sendLock_: sends what the slot's buffer holds, as much as the socket takes now.
// False on a failure other than a full socket; its code is kept for the closing step.
bool sendBuffered(ClientSlot& slot)
{
    if (slot.sendCount == 0)
        return true;
    const int sent = sendSocket(slot.socket, slot.sendBuffer.data(), slot.sendCount);
    if (sent < 0) {
        const int code = lastSocketError();
        if (code == kSockWouldBlock)
            return true;
        slot.lastError = code;
        return false;
    }
    std::memmove(slot.sendBuffer.data(), slot.sendBuffer.data() + sent,
                 static_cast<std::size_t>(slot.sendCount - sent));
    slot.sendCount -= sent;
    return true;
}

// Called under sendLock_: true when `length` more bytes fit into the slot's send buffer. When
// they do not, what the buffer holds goes to the socket first, so a burst of frames is
// dropped only once the socket itself is full. A failed send leaves the bytes where they are:
// the slot is closed when its buffer is flushed next.
bool makeRoom(ClientSlot& slot, int length)
{
    if (slot.sendCount + length <= kSendBufferSize)
        return true;
    sendBuffered(slot);
    return slot.sendCount + length <= kSendBufferSize;
}

// Called under sendLock_ for a dropped frame; true when the line is due.
bool dropLogDue(ClientSlot& slot)
{
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    if (now - slot.lastDropLogged < kDropLogInterval)
        return false;
    slot.lastDropLogged = now;
    return true;
}
} // namespace

bool GameServer::receive(ClientSlot& slot)
{
    const int room = kRecvBufferSize - slot.recvCount;
    const int received = recvSocket(slot.socket, slot.recvBuffer.data() + slot.recvCount, room);
    if (received == 0) {
        slotLine(slot, LogStream::Output,
                 "Socket " + std::to_string(slot.socket) +
                     " was closed by the client. Shutting down.");
        return false;
    }
    if (received < 0) {
        const int code = lastSocketError();
        if (code == kSockWouldBlock)
            return true;
        slot.lastError = code;
        return false;
    }
    slot.recvCount += received;
    return handleFrames(slot) == FrameOutcome::Stay;
}

bool GameServer::flush(ClientSlot& slot)
{
    std::lock_guard<std::mutex> lock(sendLock_);
    return sendBuffered(slot);
}

void GameServer::sendTo(ClientSlot& slot, const Message& message)
{
    const int length = frameLength(message);
    bool dropped = false;
    bool logDrop = false;
    {
        std::lock_guard<std::mutex> lock(sendLock_);
        dropped = !makeRoom(slot, length);
        if (dropped) {
            logDrop = dropLogDue(slot);
        } else {
            writeFrame(slot.sendBuffer.data() + slot.sendCount, 0, message);
            slot.sendCount += length;
        }
    }
    if (logDrop)
        error(kDroppedFrame);
    if (!dropped)
        flush(slot);
}

void GameServer::relayTo(const ClientSlot& source, ClientSlot& target)
{
    const int length = kSenderByteSize + messageSize(source.recvBuffer[kSenderByteSize]);
    bool logDrop = false;
    {
        std::lock_guard<std::mutex> lock(sendLock_);
        if (!makeRoom(target, length)) {
            logDrop = dropLogDue(target);
        } else {
            std::uint8_t* end = target.sendBuffer.data() + target.sendCount;
            std::memcpy(end, source.recvBuffer.data(), static_cast<std::size_t>(length));
            // The sender byte always names the connection the frame arrived on.
            end[0] = source.clientId;
            target.sendCount += length;
        }
    }
    if (logDrop)
        error(kDroppedFrame);
}

// The socket leaves the event set before it closes: a descriptor a child process still
// shares would otherwise stay watched under the departed slot's key.
void GameServer::closeConnection(ClientSlot& slot)
{
    if (slot.watched)
        events_.remove(slot.socket);
    if (loggedIn(slot)) {
        closeGracefully(slot.socket, log_);
    } else {
        ConnectionLineSink limited(*this, slot.peerAddress);
        closeGracefully(slot.socket, limited);
    }
}

void GameServer::markForClosing(ClientSlot& slot)
{
    slot.pollException = true;
}

} // namespace fbz
