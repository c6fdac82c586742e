/*
 * Runs fbzmaster as a child process and talks to it over real loopback sockets. The constructor
 * starts the program and waits for its "listening on" line, so a test should see listening() hold
 * before it sends anything. After that a test can speak raw bytes through exchange(), with targets
 * built by getRequest() and addTarget(), or read the list through the game's own client with
 * listedServers(). Both ways reach the same fixed address and port, so only one instance can serve
 * at a time.
 */
#include "tests/master/master_process.h"

#include "menus/server_list_retrieval.h"
#include "net/master_server_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace fbz::test
{

namespace
{

using Clock = std::chrono::steady_clock;

// The address must be dotted IPv4 text, as inet_pton looks up no names. Port 0 in a local address
// lets the kernel pick a free one.
sockaddr_in loopback(const char* address, std::uint16_t port)
{
    sockaddr_in made{};
    made.sin_family = AF_INET;
    made.sin_port = htons(port);
    ::inet_pton(AF_INET, address, &made.sin_addr);
    return made;
}

// When no blank line came, `end` is npos, so everything received counts as headers and the body
// stays empty.
void splitReply(const std::string& received, RawReply& reply)
{
    const std::size_t end = received.find("\r\n\r\n");
    reply.headers = received.substr(0, end);
    if (end != std::string::npos)
        reply.body = received.substr(end + 4);
    // "HTTP/1.1 " is 9 characters long, so the code starts at offset 9; atoi stops at the blank
    // behind it. A shorter or foreign reply leaves the status 0.
    if (received.rfind("HTTP/1.", 0) == 0 && received.size() > 12)
        reply.status = std::atoi(received.c_str() + 9);
}

} // namespace

MasterProcess::MasterProcess(const std::string& databasePath, const std::vector<std::string>& extra)
{
    std::vector<std::string> arguments{"--listen", std::string(kMasterAddress) + ":80", "--db",
                                       databasePath};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    process_ = std::make_unique<ChildProcess>(builtProgram("master/fbzmaster"), arguments);
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    // Ends on the listening line, on the exit of the child or after kWaitMs. A failed start does
    // not throw; it leaves listening_ false.
    while (process_->running() && Clock::now() < deadline) {
        for (const std::string& line : process_->outputLines())
            if (line.rfind("listening on ", 0) == 0)
                listening_ = true;
        if (listening_ || process_->waitForExit(0) != -1)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int MasterProcess::stop()
{
    process_->signal(SIGTERM);
    return process_->waitForExit();
}

void MasterProcess::kill()
{
    // Waiting for the end matters because a test may start the next instance on the same port and
    // database.
    process_->signal(SIGKILL);
    process_->waitForExit();
    listening_ = false;
}

int MasterProcess::waitForLine(const std::string& line, std::size_t from, int timeoutMs)
{
    return process_->waitForOutput(line, from, timeoutMs);
}

RawReply exchange(const std::string& bytes, const char* source, int timeoutMs)
{
    RawReply reply;
    const int connection = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in local = loopback(source, 0);
    const sockaddr_in remote = loopback(kMasterAddress, 80);
    // Binding first sets the address the server sees as its peer, which lets one machine play
    // several clients. If either call fails, the reply keeps its defaults: status 0 and not closed
    // by the server.
    if (::bind(connection, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(connection, reinterpret_cast<const sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(connection);
        return reply;
    }
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // The server may close before it has read everything. MSG_NOSIGNAL turns the SIGPIPE that
        // would end the test program into an error result, and the reply is still read after it.
        const ssize_t result =
            ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            break;
        sent += static_cast<std::size_t>(result);
    }
    std::string received;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char piece[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // The wait is worked out anew from one deadline, so a server that sends a byte now and
        // then cannot stretch the time-out.
        pollfd wait{connection, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&wait, 1, static_cast<int>(left.count())) <= 0)
            break;
        const ssize_t got = ::recv(connection, piece, sizeof piece, 0);
        // Both an orderly end (0) and an error such as a reset (negative) count as closed by the
        // server.
        if (got <= 0) {
            reply.closedByServer = true;
            break;
        }
        received.append(piece, static_cast<std::size_t>(got));
    }
    ::close(connection);
    splitReply(received, reply);
    return reply;
}

std::string getRequest(const std::string& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: " + kMasterAddress + "\r\n\r\n";
}

// The name goes in unchanged, so the caller must have percent-encoded it.
std::string addTarget(const std::string& encodedName, int port, int players, int maxPlayers,
                      const std::string& version)
{
    return "/add.php?name=" + encodedName + "&port=" + std::to_string(port) +
           "&players=" + std::to_string(players) + "&maxplayers=" + std::to_string(maxPlayers) +
           "&version=" + version;
}

std::vector<ServerListEntry> listedServers()
{
    // Being static, the log outlives each client that is given it.
    static QuietLog log;
    ServerListRetrieval retrieval(std::make_shared<MasterServerClient>(kMasterAddress, log));
    EXPECT_TRUE(retrieval.start());
    std::optional<ServerListOutcome> outcome;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!(outcome = retrieval.take()) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A failed read also returns an empty list, so this expectation is what tells it from a list
    // with no servers.
    EXPECT_TRUE(outcome && outcome->kind == ServerListOutcome::Kind::Listed)
        << "the server list window could not read the list";
    return outcome ? outcome->entries : std::vector<ServerListEntry>{};
}

} // namespace fbz::test
