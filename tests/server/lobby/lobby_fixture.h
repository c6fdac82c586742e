#pragma once

#include "server/lobby.h"
#include "tests/support/test_frames.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

namespace fbz::test
{

// A frame the server authors, as it leaves for one client.
struct Sent {
    std::uint8_t to = 0;
    Bytes frame;
    bool operator==(const Sent& other) const { return to == other.to && frame == other.frame; }
};

inline std::ostream& operator<<(std::ostream& out, const Sent& sent)
{
    out << "to " << int(sent.to) << ":";
    for (std::size_t i = 0; i < sent.frame.size() && i < 8; ++i)
        out << " " << int(sent.frame[i]);
    return out;
}

inline std::vector<Sent> sentOf(const LobbyEffects& effects)
{
    std::vector<Sent> sent;
    for (const LobbyReply& reply : effects.replies)
        sent.push_back({reply.to, frameOf(0, reply.message)});
    return sent;
}

inline std::vector<std::string> linesOf(const LobbyEffects& effects, LogStream stream)
{
    std::vector<std::string> lines;
    for (const LobbyLogLine& line : effects.log)
        if (line.stream == stream)
            lines.push_back(line.text);
    return lines;
}

using Ids = std::vector<std::uint8_t>;

// The server's VersionReply as it leaves for client `id`.
inline Bytes replyFrame(std::uint8_t id, LoginResult result, const std::string& name)
{
    Message reply;
    makeVersionReply(reply, id, result, name);
    return frameOf(0, reply);
}

// A lobby with room for eight, driven with frames built byte by byte; the wall clock stands
// still at `now` unless a test moves it.
class LobbyTest : public ::testing::Test
{
  protected:
    // The frame's sender byte is what the client wrote; the lobby reads from the id byte on.
    LobbyEffects send(std::uint8_t from, const Bytes& frame)
    {
        return lobby.receive(from, frame.data() + 1, now);
    }

    // A new connection `id` that logs in as `name`.
    LobbyEffects join(std::uint8_t id, const std::string& name)
    {
        lobby.connect(id);
        return send(id, versionFrame(name));
    }

    // Ann (1, leader), Bob (2) and Cy (3), logged in.
    void joinThree()
    {
        join(1, "Ann");
        join(2, "Bob");
        join(3, "Cy");
    }

    Lobby lobby{8};
    std::time_t now = 1000000;
};

} // namespace fbz::test
