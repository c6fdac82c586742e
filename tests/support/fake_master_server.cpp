/*
 * Serves prepared HTTP replies on port 80 of a random loopback address. serve runs on its own
 * thread, accepts connections until the stop pipe becomes readable, and starts a thread running
 * answer for each. answer logs the request, looks up the reply for its path and sends it with the
 * delay, split and ending that reply asks for. lock_ guards the replies, requests and events
 * shared between those threads and the test, and arrived_ wakes tests that wait for a request.
 * SilentMasterAddress binds such an address without listening on it.
 */
#include "tests/support/fake_master_server.h"

#include <algorithm>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

namespace fbz::testing
{

namespace
{

// Stops the reading of a request whose closing blank line never comes.
constexpr std::size_t kRequestLimit = 64 * 1024;
constexpr std::uint32_t kOwnLoopbackNet = 0x7F400000u; // 127.64.0.0
constexpr int kAddressAttempts = 64;
constexpr std::uint16_t kHttpPort = 80;
constexpr int kBacklog = 64;

// MSG_NOSIGNAL turns a connection closed by the client into an error return; a SIGPIPE would end
// the whole test program. The rest of the reply is then dropped.
void sendAll(int connection, const std::string& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t result = ::send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (result <= 0)
            return;
        sent += static_cast<std::size_t>(result);
    }
}

// Binds a socket to port 80 of an address drawn from 127.64.0.0/10, away from the 127.0.0.x
// that tests, games and master servers use; the address goes to `host`. -1 when none could be
// bound; `error` (if given) then holds the last errno.
int bindOwnLoopback(std::string& host, int* error)
{
    std::random_device seed;
    std::mt19937 pick(seed());
    std::uniform_int_distribution<std::uint32_t> low(1, (1u << 22) - 2);
    int lastError = 0;
    for (int attempt = 0; attempt < kAddressAttempts; ++attempt) {
        const int bound = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(kHttpPort);
        address.sin_addr.s_addr = htonl(kOwnLoopbackNet | low(pick));
        if (::bind(bound, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
            host = text;
            return bound;
        }
        // Saved before close, which may overwrite errno.
        lastError = errno;
        ::close(bound);
        // Only a taken address is worth another try.
        if (lastError != EADDRINUSE)
            break;
    }
    if (error)
        *error = lastError;
    return -1;
}

} // namespace

// A bound socket that does not listen refuses connections, while the address stays taken for as
// long as this object lives.
SilentMasterAddress::SilentMasterAddress()
{
    socket_ = bindOwnLoopback(host_, nullptr);
}

SilentMasterAddress::~SilentMasterAddress()
{
    if (socket_ >= 0)
        ::close(socket_);
}

FakeMasterServer::FakeMasterServer()
{
    int error = 0;
    listener_ = bindOwnLoopback(host_, &error);
    if (listener_ >= 0 && ::listen(listener_, kBacklog) != 0) {
        error = errno;
        ::close(listener_);
        listener_ = -1;
    }
    // Ports below 1024 often need privileges, so this can fail on a healthy machine. The reason is
    // kept as text and no thread is started.
    if (listener_ < 0) {
        skipReason_ = std::string("no fake master server: cannot listen on port 80 of a "
                                  "loopback address (") +
                      std::strerror(error) + "); run the tests as root";
        return;
    }
    if (::pipe2(stopPipe_, O_CLOEXEC) != 0) {
        ::close(listener_);
        listener_ = -1;
        skipReason_ = "no pipe";
        return;
    }
    // Started last, because serve polls the listener and the stop pipe from its first pass.
    thread_ = std::thread(&FakeMasterServer::serve, this);
}

FakeMasterServer::~FakeMasterServer()
{
    // The listener is -1 whenever the constructor returned early, and then there is neither a
    // thread to join nor a pipe to close.
    if (listener_ < 0)
        return;
    char stop = 1;
    (void)!::write(stopPipe_[1], &stop, 1);
    // serve joins the connection threads before it returns, so nothing uses the descriptors closed
    // below. A reply with a long delay holds up the destructor as well.
    thread_.join();
    ::close(listener_);
    ::close(stopPipe_[0]);
    ::close(stopPipe_[1]);
}

// The path must be given as pathOf returns it, without a query. A request already waiting out its
// delay has its own copy of the old reply and is not affected.
void FakeMasterServer::setReply(const std::string& path, MasterReply reply)
{
    std::lock_guard<std::mutex> lock(lock_);
    replies_[path] = std::move(reply);
}

std::vector<std::string> FakeMasterServer::requests() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

std::vector<std::string> FakeMasterServer::events() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return events_;
}

// count is the total since the server started, not the number still to come, so requests that are
// already in satisfy it at once. Returns false on time-out.
bool FakeMasterServer::waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(lock_);
    return arrived_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

// match runs with lock_ held, so it must not call methods of this server that take the lock.
bool FakeMasterServer::waitFor(const std::function<bool(const std::string&)>& match,
                               std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(lock_);
    return arrived_.wait_for(lock, timeout, [&] {
        for (const auto& request : requests_)
            if (match(request))
                return true;
        return false;
    });
}

// "GET /list?x=1 HTTP/1.1" gives "/list"; a request without a space gives an empty path.
std::string FakeMasterServer::pathOf(const std::string& request)
{
    std::size_t start = request.find(' ');
    if (start == std::string::npos)
        return "";
    std::size_t end = request.find_first_of(" ?", start + 1);
    return request.substr(start + 1,
                          end == std::string::npos ? std::string::npos : end - start - 1);
}

void FakeMasterServer::serve()
{
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0)
            continue;
        // Checked before the listener, so a connection arriving together with the stop is not
        // accepted.
        if (waits[1].revents != 0)
            break;
        int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        // serve both fills and joins this list on its own thread, so it needs no lock.
        connections_.emplace_back(&FakeMasterServer::answer, this, connection);
    }
    for (auto& connection : connections_)
        connection.join();
}

void FakeMasterServer::answer(int connection)
{
    std::string request;
    char piece[512];
    // Reads up to the blank line that ends the headers and does not wait for a body. Ten seconds
    // of silence or a hang-up also end the loop, and whatever came is still logged and answered.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < kRequestLimit) {
        pollfd wait{connection, POLLIN, 0};
        if (::poll(&wait, 1, 10000) <= 0)
            break;
        ssize_t received = ::recv(connection, piece, sizeof piece, 0);
        if (received <= 0)
            break;
        request.append(piece, static_cast<std::size_t>(received));
    }
    MasterReply reply;
    reply.bytes = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    {
        // The request is logged and its reply chosen under one lock, so a test woken by this
        // request can change the reply only for later ones.
        std::lock_guard<std::mutex> lock(lock_);
        requests_.push_back(request);
        events_.push_back("request " + pathOf(request));
        auto found = replies_.find(pathOf(request));
        if (found != replies_.end())
            reply = found->second;
    }
    arrived_.notify_all();
    // The lock is not held while sleeping, so other connections and the test carry on.
    std::this_thread::sleep_for(reply.delay);
    {
        // Recorded before the bytes go out: the client may act on them at once.
        std::lock_guard<std::mutex> lock(lock_);
        events_.push_back("answered " + pathOf(request));
    }
    // With pauseAfter 10 the 38 bytes of the default reply go out as 10, a pause, then 28. Zero
    // sends everything at once, and a value past the end sends it all before the pause.
    const std::size_t firstSegment = std::min(reply.pauseAfter, reply.bytes.size());
    if (firstSegment > 0) {
        sendAll(connection, reply.bytes.substr(0, firstSegment));
        std::this_thread::sleep_for(reply.pause);
    }
    sendAll(connection, reply.bytes.substr(firstSegment));
    if (reply.reset) {
        // Lingering for zero seconds makes close send a reset in place of an orderly end, so the
        // client sees a broken connection.
        linger hard{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    } else if (!reply.close) {
        // Keep the connection open until the client closes it.
        pollfd wait{connection, POLLIN, 0};
        // Further input is read and thrown away until the client closes or stays silent for 30
        // seconds.
        while (::poll(&wait, 1, 30000) > 0 && ::recv(connection, piece, sizeof piece, 0) > 0) {
        }
    }
    ::close(connection);
}

} // namespace fbz::testing
