/*
 * Keeps the server registered with the master from a background thread. The thread registers after
 * a short delay, then wakes once per minute_ and registers again when the connection count has
 * changed or enough minutes have passed. Stopping sets a flag and signals wake_, so a pause ends
 * early and the thread can be joined.
 */
#include "server/master_announcer.h"

#include "server/game_server.h"

namespace fbz
{

namespace
{

constexpr std::chrono::milliseconds kFirstAnnounceDelay{300};
// The counter starts above the limit, so the first pass registers.
constexpr int kInitialMinuteCount = 31;
// Minutes after which an unchanged server registers again.
constexpr int kReannounceMinutes = 30;

} // namespace

MasterAnnouncer::MasterAnnouncer(std::string_view masterHost, LogSink& log,
                                 std::chrono::milliseconds minute)
    : master_(masterHost, log), minute_(minute)
{
}

// Joins the thread if stop was not called, but does not unregister; that is left to stop.
MasterAnnouncer::~MasterAnnouncer()
{
    stopping_ = true;
    wake_.signal();
    if (thread_.joinable())
        thread_.join();
}

void MasterAnnouncer::start(GameServer& server)
{
    if (thread_.joinable())
        return;
    // Must be cleared before the thread starts, or a restart after stop would end in its first
    // pause.
    stopping_ = false;
    thread_ = std::thread(&MasterAnnouncer::run, this, std::ref(server));
}

// Unregistering comes after the join, so the thread cannot register the server again behind it.
void MasterAnnouncer::stop()
{
    stopping_ = true;
    wake_.signal();
    if (thread_.joinable())
        thread_.join();
    master_.unregister();
}

// Returns true when the full time has passed and false when stopping. The end is fixed up front,
// so an early wake-up just waits for the remainder.
bool MasterAnnouncer::pause(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stopping_) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        // The cast drops fractions: with 0.4 ms left it gives 0, and the added millisecond keeps
        // the loop from spinning.
        wake_.waitFor(std::chrono::duration_cast<std::chrono::milliseconds>(left) +
                      std::chrono::milliseconds(1));
    }
    return false;
}

// The server must outlive this thread, which holds a reference to it. A changed count is noticed
// at the next wake-up, and any registration restarts the 30-minute count.
void MasterAnnouncer::run(GameServer& server)
{
    if (!pause(kFirstAnnounceDelay))
        return;
    int minutes = kInitialMinuteCount;
    int lastCount = -1;
    while (!server.stopRequested() && !stopping_) {
        const int count = server.connectionCount();
        if (minutes >= kReannounceMinutes || count != lastCount) {
            lastCount = count;
            master_.registerServer(server.name(), server.port(), count, server.maxPlayers(),
                                   server.version());
            minutes = 0;
        }
        if (!pause(minute_))
            return;
        ++minutes;
    }
}

} // namespace fbz
