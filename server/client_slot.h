#pragma once

#include "net/protocol.h"
#include "platform/socket/socket.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace fbz
{

// One accepted connection of the game server, from accept to departure.
struct ClientSlot {
    SocketHandle socket = kInvalidSocket; // non-blocking after accept
    std::uint8_t clientId = 0;            // 1 to 255, marked in the server's usedIds
    // The player's name, set at login: at most 63 bytes and a terminator.
    std::array<char, kNameFieldSize> name{};
    // Received bytes not yet handled; a frame starts at the first byte.
    std::array<std::uint8_t, kRecvBufferSize> recvBuffer{};
    // Frames not yet sent; guarded by the server's sendLock.
    std::array<std::uint8_t, kSendBufferSize> sendBuffer{};
    int recvCount = 0;
    int sendCount = 0;
    std::uint8_t ready = 0;
    std::uint8_t hasSong = 0;
    std::uint8_t waitingToStart = 0;
    std::uint8_t watchesPlay = 0;
    std::uint8_t isLeader = 0;
    std::int32_t instrument = -1;
    std::uint8_t authenticated = 0;
    // Where and when the connection came from: the login gate counts waiting connections per
    // address and closes those that miss their login deadline.
    std::uint32_t peerAddress = 0; // IPv4, host byte order
    std::chrono::steady_clock::time_point acceptedAt{};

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

    std::string_view nameText() const;
    void setName(std::string_view text);
};

} // namespace fbz
