#pragma once

namespace fbz
{

class GameServer;

// Registration of a server that is not LAN-only with the master server: started beside the
// server thread, stopped after it (sending the delete request when it had registered).
class ServerAnnouncer
{
  public:
    virtual ~ServerAnnouncer() = default;
    // Starts the announce thread; it reads the server's name, port, connection count and
    // capacity and ends when the server's stop is requested.
    virtual void start(GameServer& server) = 0;
    // Ends the announce thread and unregisters.
    virtual void stop() = 0;
};

} // namespace fbz
