#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct pollfd;

namespace fbz
{

// A thin layer over POSIX sockets for the game protocol and the master-server requests.
// Every failing call records the Winsock code of its errno as the thread's last socket error
// (lastSocketError, socket_error.h). Sends never raise SIGPIPE.
using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// IPv4 addresses are in host byte order; 0 is "any".
struct Ipv4Endpoint {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

std::string dottedAddress(std::uint32_t address);
constexpr std::uint32_t kLoopbackAddress = 0x7F000001u;

SocketHandle createTcpSocket();
// Lets a restarted server bind its port while old connections linger in TIME_WAIT, as
// Winsock does; binding a port another socket listens on still fails.
bool allowAddressReuse(SocketHandle socket);
// Sends each frame at once rather than holding small ones back to join later data (Nagle's
// algorithm): the game's frames are small and late ones are worthless.
bool setNoDelay(SocketHandle socket);
bool bindSocket(SocketHandle socket, const Ipv4Endpoint& local);
// Listens with the largest backlog the system allows.
bool listenSocket(SocketHandle socket);
SocketHandle acceptSocket(SocketHandle listener, Ipv4Endpoint* peer);
// Blocking connect (or, on a non-blocking socket, fails with 10036 while it goes on).
bool connectSocket(SocketHandle socket, const Ipv4Endpoint& remote);
// Bytes sent or received, or -1 on failure; recvSocket returns 0 at the end of the stream.
int sendSocket(SocketHandle socket, const void* data, int length);
int recvSocket(SocketHandle socket, void* buffer, int capacity);
bool shutdownSend(SocketHandle socket);
bool shutdownBoth(SocketHandle socket);
bool closeSocket(SocketHandle socket);
bool setNonBlocking(SocketHandle socket, bool nonBlocking);
// The socket's pending error (SO_ERROR) as a Winsock code; reading it clears it.
int socketPendingError(SocketHandle socket);
// The local port a socket is bound to, or 0.
std::uint16_t localPort(SocketHandle socket);
// Resolves a dotted address or a host name to an IPv4 address; on failure the last socket
// error is 11001 (host not found) or 11004 (no address of that type).
bool lookupHost(const std::string& host, std::uint32_t& address);

// Waits up to `timeoutMs` (-1: without end) until the socket can be read (data, end of stream
// or an error) or written.
bool waitReadable(SocketHandle socket, int timeoutMs);
bool waitWritable(SocketHandle socket, int timeoutMs);

// Waits on many sockets at once (poll). Entries are added for one wait and read back by
// the index `add` returned; the storage is reused between waits.
class SocketPoller
{
  public:
    SocketPoller();
    ~SocketPoller();
    SocketPoller(const SocketPoller&) = delete;
    SocketPoller& operator=(const SocketPoller&) = delete;

    void clear();
    int add(SocketHandle socket, bool wantRead, bool wantWrite);
    // Number of entries with events, 0 on time-out, -1 on failure.
    int wait(int timeoutMs);
    // Data, end of stream, hang-up or an error: a read will not block, and a failing read
    // reports the error (as Winsock's select reports a reset connection as readable).
    bool readable(int index) const;
    bool writable(int index) const;
    // A descriptor that is not open.
    bool failed(int index) const;

  private:
    std::vector<pollfd> entries_;
};

// A pipe whose read end joins a wait (SocketPoller, SocketEventSet), so another thread can end
// the wait.
class WakePipe
{
  public:
    WakePipe();
    ~WakePipe();
    WakePipe(const WakePipe&) = delete;
    WakePipe& operator=(const WakePipe&) = delete;

    bool isOpen() const { return readEnd_ >= 0; }
    SocketHandle readHandle() const { return readEnd_; }
    void signal();
    void drain();

  private:
    int readEnd_ = -1;
    int writeEnd_ = -1;
};

} // namespace fbz
