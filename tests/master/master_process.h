#pragma once

// fbzmaster run as a process for the end-to-end tests, and a raw HTTP exchange over loopback
// from a chosen source address.

#include "net/master_requests.h"
#include "tests/support/child_process.h"

#include <memory>
#include <string>
#include <vector>

namespace fbz::test
{

// fbzmaster listens here. The fake master server of other suites takes 127.0.0.1 port 80,
// and the test environment points servers at 127.0.0.3, so this suite has its own address.
constexpr char kMasterAddress[] = "127.0.0.5";

class MasterProcess
{
  public:
    // Starts fbzmaster on kMasterAddress port 80 with the database `databasePath` and the
    // extra arguments, and waits until it listens.
    MasterProcess(const std::string& databasePath, const std::vector<std::string>& extra = {});

    bool listening() const { return listening_; }
    // Stops it with SIGTERM; its exit code (-1 when it did not end in time).
    int stop();
    // Ends it with SIGKILL, as a crash or a power cut of the process would, and waits for it.
    void kill();
    // Waits for a line of its standard output, from `from` on; its index or -1.
    int waitForLine(const std::string& line, std::size_t from = 0, int timeoutMs = kWaitMs);
    std::vector<std::string> outputLines() { return process_->outputLines(); }
    std::vector<std::string> errorLines() { return process_->errorLines(); }

  private:
    std::unique_ptr<ChildProcess> process_;
    bool listening_ = false;
};

struct RawReply {
    int status = 0; // 0 when no status line came
    std::string headers;
    std::string body;
    bool closedByServer = false; // the server ended the connection (not our time-out)
};

// Sends `bytes` from `source` to kMasterAddress port 80 and reads until the server closes
// the connection or `timeoutMs` passes.
RawReply exchange(const std::string& bytes, const char* source = "127.0.0.1",
                  int timeoutMs = 10000);

// "GET target HTTP/1.1" with a Host header, as the game sends it.
std::string getRequest(const std::string& target);
std::string addTarget(const std::string& encodedName, int port, int players, int maxPlayers,
                      const std::string& version = "0.900000");

// The list as the game's server list window reads it: its own retrieval thread with the
// game's master-server client.
std::vector<ServerListEntry> listedServers();

} // namespace fbz::test
