// fbzmaster: the master server game servers announce themselves to and the game fetches the
// internet server list from. Runs until SIGINT or SIGTERM.
#include "master/console_lines.h"
#include "master/database_writer.h"
#include "master/entry_database.h"
#include "master/http_server.h"
#include "master/master_options.h"
#include "master/master_service.h"

#include <signal.h>

#include <cstdio>
#include <ctime>

namespace
{

constexpr int kExitBadArguments = 2;
constexpr int kExitCannotStart = 1;
// How often expired entries are looked for when no request comes.
constexpr long kHousekeepingNs = 500L * 1000 * 1000;

// Waits for SIGINT or SIGTERM while expiring entries and telling the counts of held-back
// log lines; the signals are blocked in every thread, so only this wait takes them.
void serveUntilStopped(fbz::MasterService& service, fbz::MasterHttpServer& http,
                       const sigset_t& stopSignals)
{
    const timespec interval{0, kHousekeepingNs};
    for (;;) {
        if (sigtimedwait(&stopSignals, nullptr, &interval) > 0)
            return;
        const std::int64_t nowMs = fbz::wallClockMs();
        service.expire(nowMs);
        http.libraryLines().sweep(nowMs);
    }
}

} // namespace

int main(int argc, char** argv)
{
    fbz::MasterOptions options;
    std::string error;
    if (!fbz::parseMasterOptions({argv + 1, argv + argc}, options, error)) {
        std::fprintf(stderr, "fbzmaster: %s\n%s", error.c_str(), fbz::masterUsage().c_str());
        return kExitBadArguments;
    }
    if (options.help) {
        std::fputs(fbz::masterUsage().c_str(), stdout);
        return 0;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    fbz::EntryDatabase database;
    if (!database.open(options.databasePath, error)) {
        fbz::writeErrorLine("fbzmaster: cannot open " + options.databasePath + ": " + error);
        return kExitCannotStart;
    }
    std::vector<fbz::MasterEntry> stored = database.loadAll(error);
    if (!error.empty())
        fbz::writeErrorLine("fbzmaster: reading " + options.databasePath + ": " + error);

    // Declared in this order so the HTTP threads end first, then the service's last changes
    // are written, then the database closes.
    fbz::DatabaseWriter writer(database, fbz::writeErrorLine);
    fbz::MasterService service(options.limits, fbz::writeOutputLine, writer.changeLog());
    service.restore(std::move(stored), fbz::wallClockMs());
    fbz::MasterHttpServer http(service, options);
    if (!http.start(error)) {
        fbz::writeErrorLine("fbzmaster: cannot listen on " +
                            fbz::endpointText({options.listenAddress, options.listenPort}) + ": " +
                            error);
        return kExitCannotStart;
    }
    fbz::writeOutputLine("listening on " +
                         fbz::endpointText({options.listenAddress, options.listenPort}) + " with " +
                         std::to_string(service.size()) + " entries");
    serveUntilStopped(service, http, stopSignals);
    http.stop();
    fbz::writeOutputLine("stopped");
    return 0;
}
