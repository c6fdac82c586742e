#pragma once

#include "net/master_server_client.h"
#include "platform/log/log_sink.h"
#include "platform/threads/auto_reset_event.h"
#include "server/server_announcer.h"

#include <atomic>
#include <chrono>
#include <string_view>
#include <thread>

namespace fbz
{

// Announces a game server to the master server: 300 ms after the start, then again within a
// minute whenever its number of connections changed, and every 30 minutes otherwise. The
// stop ends the thread at once (it never sleeps out its minute) and sends the delete request
// when the server had registered.
//
// Announce thread: reads the server's name, port, version, capacity and connection count
// (the count under the server's own lock); the master client's lock serialises its add
// requests with the delete of the stopping thread.
class MasterAnnouncer : public ServerAnnouncer
{
  public:
    // `minute` is the length of one step of the announce schedule; tests shorten it.
    explicit MasterAnnouncer(std::string_view masterHost, LogSink& log = consoleLog(),
                             std::chrono::milliseconds minute = std::chrono::minutes(1));
    ~MasterAnnouncer() override;

    void start(GameServer& server) override;
    void stop() override;

    const MasterServerClient& master() const { return master_; }

  private:
    void run(GameServer& server);
    // Sleeps for `duration` or until stop; true when the announcer should go on.
    bool pause(std::chrono::milliseconds duration);

    MasterServerClient master_;
    const std::chrono::milliseconds minute_;
    AutoResetEvent wake_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace fbz
