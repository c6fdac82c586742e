#pragma once

#include "net/protocol.h"
#include "platform/socket/socket.h"
#include "platform/socket/socket_event_set.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace fbz
{

// One accepted connection of the game server, from accept to departure: its socket and
// buffers. What the player does in the lobby is the lobby's (server/lobby.h).
struct ClientSlot {
    SocketHandle socket = kInvalidSocket; // non-blocking after accept
    std::uint8_t clientId = 0;            // 1 to 255; the lobby keeps the player's state
    // Received bytes not yet handled; a frame starts at the first byte.
    std::array<std::uint8_t, kRecvBufferSize> recvBuffer{};
    // Frames not yet sent; guarded by the server's sendLock.
    std::array<std::uint8_t, kSendBufferSize> sendBuffer{};
    int recvCount = 0;
    int sendCount = 0;
    // Where and when the connection came from: the login gate counts waiting connections per
    // address and closes those that miss their login deadline.
    std::uint32_t peerAddress = 0; // IPv4, host byte order
    std::chrono::steady_clock::time_point acceptedAt{};
    // A login held back because its address used up its wrong passwords: its Version waits
    // at the front of the receive buffer until loginHeldUntil, and the login deadline does
    // not run meanwhile.
    bool loginHeld = false;
    std::chrono::steady_clock::time_point loginHeldUntil{};

    // Names the slot in the server's event set; never used twice in a server's life, so an
    // event cannot reach a later slot that reuses the socket number or the client id.
    std::uint64_t eventKey = 0;
    // What the event set watches the socket for; not watched until the pass after adoption.
    bool watched = false;
    SocketInterest interest{};
    // What the current pass's wait reported for this slot; a handled event is cleared so a
    // slot is never handled twice in one pass. markForClosing sets pollException.
    bool pollRead = false;
    bool pollWrite = false;
    bool pollException = false;
    // The Winsock code of the last failed receive or send. POSIX hands a socket's error to
    // the failing call and clears it, so this is what the closing step logs when the
    // socket's pending error is already 0.
    int lastError = 0;
    // When a dropped frame for this client was last logged (guarded by sendLock).
    std::chrono::steady_clock::time_point lastDropLogged{};
};

} // namespace fbz
