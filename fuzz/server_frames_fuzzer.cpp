// Feeds arbitrary byte streams through the game server's frame handling with its lobby
// state: the input is cut into chunks, each for one of four connections (a byte choosing the
// connection, a byte giving the length), appended to that connection's receive buffer and
// handled. Connections are socket pairs whose far ends are drained, so replies and relays
// really go out; a dropped connection departs and a new one takes its place.
//
// The first byte sets up the login: bit 0 gives the server a password; bit 1 writes that
// password into each Version at the front of a buffer (a constant-time comparison leaves the
// fuzzer no trail to find it by); bit 2 gives wrong passwords no waiting, so without it the
// fourth wrong one from the connections' one address is held back.
#include "server/game_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace
{

class SilentLog : public fbz::LogSink
{
  public:
    void write(fbz::LogStream, std::string_view) override {}
};

constexpr int kConnections = 4;
constexpr char kPassword[] = "fuzz password";
constexpr std::uint8_t kWithPassword = 1;
constexpr std::uint8_t kRightPassword = 2;
constexpr std::uint8_t kNoWaiting = 4;

// With kRightPassword: a complete Version at the front of the buffer carries the password.
void giveThePassword(fbz::ClientSlot& slot)
{
    const int versionFrame =
        fbz::kSenderByteSize + fbz::messageSize(static_cast<std::uint8_t>(fbz::MessageId::Version));
    if (slot.recvCount < versionFrame ||
        slot.recvBuffer[fbz::kSenderByteSize] != static_cast<std::uint8_t>(fbz::MessageId::Version))
        return;
    std::uint8_t* field =
        slot.recvBuffer.data() + fbz::kSenderByteSize + fbz::wire::kVersionPassword;
    std::memset(field, 0, fbz::kPasswordFieldSize);
    std::memcpy(field, kPassword, sizeof kPassword - 1);
}

struct Connection {
    fbz::ClientSlot* slot = nullptr;
    int farEnd = -1;
};

void open(fbz::GameServer& server, Connection& connection)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    connection.slot = server.adoptConnection(ends[0], 0);
    connection.farEnd = ends[1];
}

void drain(Connection& connection)
{
    char bytes[4096];
    while (::read(connection.farEnd, bytes, sizeof bytes) > 0) {
    }
}

void close(fbz::GameServer& server, Connection& connection)
{
    if (connection.slot)
        server.depart(*connection.slot);
    if (connection.farEnd >= 0)
        ::close(connection.farEnd);
    connection = Connection{};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t login = data[0];
    SilentLog log;
    fbz::GameServer server("fuzz", 0, 3, true, log);
    if (login & kWithPassword)
        server.setPassword(kPassword, (login & kNoWaiting) ? std::chrono::milliseconds(0)
                                                           : fbz::kWrongPasswordWindow);
    std::array<Connection, kConnections> connections;
    for (Connection& connection : connections)
        open(server, connection);

    std::size_t position = 1;
    while (position + 2 <= size) {
        Connection& connection = connections[data[position] % kConnections];
        std::size_t length = data[position + 1];
        position += 2;
        if (!connection.slot) {
            close(server, connection);
            open(server, connection);
            if (!connection.slot)
                break;
        }
        fbz::ClientSlot& slot = *connection.slot;
        length = std::min({length, size - position,
                           static_cast<std::size_t>(fbz::kRecvBufferSize - slot.recvCount)});
        std::memcpy(slot.recvBuffer.data() + slot.recvCount, data + position, length);
        slot.recvCount += static_cast<int>(length);
        position += length;
        if (login & kRightPassword)
            giveThePassword(slot);
        if (server.handleFrames(slot) == fbz::GameServer::FrameOutcome::Drop) {
            close(server, connection);
        } else if (slot.recvCount >= fbz::kMaxFrameSize && !slot.loginHeld) {
            // Only a partial frame may stay behind (or a login held back for wrong
            // passwords); more would stall the connection.
            __builtin_trap();
        }
        for (Connection& each : connections)
            if (each.farEnd >= 0)
                drain(each);
    }
    for (Connection& connection : connections)
        close(server, connection);
    return 0;
}
