#pragma once

// A small HTTP server on port 80 of a loopback address of its own (host()) that stands in for
// the master server: it records every request and answers each path with a reply the test
// sets. Each connection is served by its own thread, so overlapping requests overlap here
// too. Its own address keeps it apart from a master server or a game announcing itself to
// localhost on the same machine, and from the fake servers of test runs beside this one.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fbz::testing
{

struct MasterReply {
    std::string bytes;
    // Close the connection after the reply (the list rule must also end without it).
    bool close = true;
    // Reset instead of a normal close, so the client's read fails.
    bool reset = false;
    // Wait before answering.
    std::chrono::milliseconds delay{0};
    // Send the first `pauseAfter` bytes, wait `pause`, then the rest: a reply that arrives
    // in two segments, as a long one does over a real network.
    std::size_t pauseAfter = 0;
    std::chrono::milliseconds pause{0};
};

// Port 80 of a loopback address of its own, bound without listening while it lives: a
// master host where nothing answers, whatever else runs on the machine.
class SilentMasterAddress
{
  public:
    SilentMasterAddress();
    ~SilentMasterAddress();
    SilentMasterAddress(const SilentMasterAddress&) = delete;
    SilentMasterAddress& operator=(const SilentMasterAddress&) = delete;

    // Empty when no address could be held.
    const std::string& host() const { return host_; }

  private:
    int socket_ = -1;
    std::string host_;
};

class FakeMasterServer
{
  public:
    FakeMasterServer();
    ~FakeMasterServer();
    FakeMasterServer(const FakeMasterServer&) = delete;
    FakeMasterServer& operator=(const FakeMasterServer&) = delete;

    // False when port 80 could not be bound (not root, or every address tried was taken);
    // the reason is in skipReason().
    bool listening() const { return listener_ >= 0; }
    // The dotted loopback address it listens on, the master host to name to clients.
    const std::string& host() const { return host_; }
    const std::string& skipReason() const { return skipReason_; }

    // The reply for a request path ("/", "/add.php", "/delete.php", "/list2.php"); a path
    // without one gets an empty 200 answer.
    void setReply(const std::string& path, MasterReply reply);
    // Every request received so far, whole, in arrival order.
    std::vector<std::string> requests() const;
    // "request <path>" and "answered <path>" in the order they happened.
    std::vector<std::string> events() const;
    // Waits until `count` requests have arrived (generous time-out); false on time-out.
    bool waitForRequests(std::size_t count,
                         std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    // Waits until a request satisfying `match` has arrived.
    bool waitFor(const std::function<bool(const std::string&)>& match,
                 std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;

    // The path of a request text ("/add.php" for "GET /add.php?name=... HTTP/1.1...").
    static std::string pathOf(const std::string& request);

  private:
    void serve();
    void answer(int connection);

    int listener_ = -1;
    std::string host_;
    int stopPipe_[2] = {-1, -1};
    std::string skipReason_;
    mutable std::mutex lock_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> requests_;
    std::vector<std::string> events_;
    std::vector<std::thread> connections_;
    std::map<std::string, MasterReply> replies_;
    std::thread thread_;
};

} // namespace fbz::testing
