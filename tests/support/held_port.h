#pragma once

#include "platform/socket/socket.h"

#include <cstdint>

namespace fbz::test
{

// A port another program holds: a listener on every address that never accepts, as a
// stranger's server that hangs would. Whatever connects to it stays in its queue.
class HeldPort
{
  public:
    HeldPort();
    ~HeldPort();
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;

    bool listening() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    // A connection reached the port (it waits, unanswered, to be accepted).
    bool reached() const;

  private:
    SocketHandle listener_ = kInvalidSocket;
    std::uint16_t port_ = 0;
};

} // namespace fbz::test
