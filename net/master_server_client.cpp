/*
 * Runs the exchanges with the master server over short-lived TCP connections: a request text goes
 * out, the reply is read in pieces, and the socket is closed on success and failure alike. The
 * public calls that use the network hold requestLock_ from start to end, so they queue behind one
 * another and can share masterHost_. The first add or list call looks at the root page before its
 * own request, because the link there may replace the host that the next connection and Host
 * header use.
 */
#include "net/master_server_client.h"

#include "net/master_protocol.h"

#include "platform/socket/socket_error.h"

#include <algorithm>
#include <cstring>

namespace fbz
{

namespace
{

// A master server that accepts a connection and then says nothing, or a host that never
// answers the connect, would otherwise hold a stopping game server without end.
constexpr int kMasterTimeoutMs = 10000;
constexpr int kHighestPort = 65535;

// Clearing the whole field first leaves nothing of a longer earlier host, and copying at most 1023
// bytes keeps the terminator.
void copyHost(char (&field)[kMasterHostSize], std::string_view host)
{
    std::memset(field, 0, sizeof field);
    std::memcpy(field, host.data(), std::min(host.size(), sizeof field - 1));
}

} // namespace

MasterServerClient::MasterServerClient(std::string_view host, LogSink& log) : log_(log)
{
    copyHost(masterHost_, host);
}

std::string MasterServerClient::masterHost() const
{
    std::lock_guard<std::mutex> lock(requestLock_);
    return masterHost_;
}

// The caller must hold requestLock_, since masterHost_ is read here, and has to close the socket
// it gets back.
SocketHandle MasterServerClient::connectToMaster()
{
    std::uint32_t address = 0;
    if (!lookupHost(masterHost_, address)) {
        log_.write(LogStream::Output, "could not resolve host");
        return kInvalidSocket;
    }
    SocketHandle socket = createTcpSocket();
    if (socket == kInvalidSocket)
        return kInvalidSocket;
    Ipv4Endpoint remote;
    remote.address = address;
    remote.port = kMasterServerPort;
    // Connect without blocking so the wait can end after kMasterTimeoutMs.
    bool connected = setNonBlocking(socket, true) &&
                     (connectSocket(socket, remote) || lastSocketError() == kSockInProgress) &&
                     waitWritable(socket, kMasterTimeoutMs) && socketPendingError(socket) == 0 &&
                     setNonBlocking(socket, false);
    // The chain above stops at its first failed step. A connect still in progress goes on to the
    // wait; a refused one can end that wait too, so the socket's pending error decides. The last
    // step restores blocking mode for the transfers that follow.
    if (!connected) {
        closeSocket(socket);
        return kInvalidSocket;
    }
    return socket;
}

// One send may take only part of the text, so the loop goes on from `sent`: if 200 of 300 bytes
// were taken, the next call offers the 100 bytes from offset 200.
bool MasterServerClient::sendText(SocketHandle socket, const std::string& text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        if (!waitWritable(socket, kMasterTimeoutMs))
            return false;
        const int result =
            sendSocket(socket, text.data() + sent, static_cast<int>(text.size() - sent));
        if (result < 0)
            return false;
        sent += static_cast<std::size_t>(result);
    }
    return true;
}

// The wait starts afresh for each piece, so the time-out limits the silence between pieces and not
// the length of a whole reply.
int MasterServerClient::receivePiece(SocketHandle socket, char* buffer, int capacity)
{
    if (!waitReadable(socket, kMasterTimeoutMs))
        return -1;
    return recvSocket(socket, buffer, capacity);
}

bool MasterServerClient::readAcknowledgement(SocketHandle socket)
{
    // The reply's content is not looked at; one read shows the request arrived.
    char reply[kMasterAckSize];
    // A count of 0 passes as well: a peer that closes without a reply byte still counts as having
    // answered.
    return receivePiece(socket, reply, static_cast<int>(sizeof reply)) >= 0;
}

int MasterServerClient::checkRedirect()
{
    std::lock_guard<std::mutex> lock(requestLock_);
    return checkRedirectLocked();
}

// Needs requestLock_ held already. The mutex is not recursive, so calls that own it must come here
// and not to checkRedirect().
int MasterServerClient::checkRedirectLocked()
{
    // Set first, so a failed attempt is not repeated.
    redirectChecked_ = 1;
    const SocketHandle socket = connectToMaster();
    if (socket == kInvalidSocket)
        return -2;
    if (!sendText(socket, rootPageRequest(masterHost_))) {
        closeSocket(socket);
        return -1;
    }
    std::string page;
    char piece[kMasterReadPiece];
    for (;;) {
        const int received = receivePiece(socket, piece, static_cast<int>(sizeof piece));
        // Tested before the append, so the page never grows past the limit.
        if (received < 0 || page.size() + static_cast<std::size_t>(received) > kMasterReplyLimit) {
            closeSocket(socket);
            return -1;
        }
        if (received == 0)
            break;
        page.append(piece, static_cast<std::size_t>(received));
        // Without this stop, a server that keeps the connection open would let the next read time
        // out and turn a complete page into a failure.
        if (endsRootPage(page))
            break;
    }
    closeSocket(socket);
    // A page without a usable link leaves the present host in place.
    if (const auto host = findRedirectHost(page))
        copyHost(masterHost_, *host);
    return static_cast<int>(page.size());
}

int MasterServerClient::registerServer(std::string_view serverName, int port, int players,
                                       int maxPlayers, float version)
{
    std::lock_guard<std::mutex> lock(requestLock_);
    if (port < 0 || port > kHighestPort) {
        log_.write(LogStream::Error, "port must be a number between 0 and 65535");
        return -1;
    }
    // The result is ignored on purpose of the flow: after a failed look the add simply goes to the
    // present host.
    if (!redirectChecked_)
        checkRedirectLocked();
    const SocketHandle socket = connectToMaster();
    if (socket != kInvalidSocket) {
        // Built after the redirect look, so the Host header names the same host the socket is
        // connected to.
        const std::string request = addRequest(encodeServerName(serverName), port, players,
                                               maxPlayers, version, masterHost_);
        const bool answered = sendText(socket, request) && readAcknowledgement(socket);
        closeSocket(socket);
        if (!answered)
            return -1;
    }
    registered_ = 1;
    return 0;
}

int MasterServerClient::unregister()
{
    std::lock_guard<std::mutex> lock(requestLock_);
    if (!registered_)
        return 0;
    const SocketHandle socket = connectToMaster();
    if (socket != kInvalidSocket) {
        const bool answered =
            sendText(socket, deleteRequest(masterHost_)) && readAcknowledgement(socket);
        closeSocket(socket);
        if (!answered)
            return -1;
    }
    // Also reached when no connection could be made, so a later call returns at once. After a
    // failed exchange the flag stays set and the delete can be tried again.
    registered_ = 0;
    return 0;
}

int MasterServerClient::fetchList(std::string& text)
{
    std::lock_guard<std::mutex> lock(requestLock_);
    // Cleared before anything can fail, so an error never leaves an earlier list in the caller's
    // string.
    text.clear();
    if (!redirectChecked_)
        checkRedirectLocked();
    const SocketHandle socket = connectToMaster();
    if (socket == kInvalidSocket)
        return -2;
    if (!sendText(socket, listRequest(masterHost_))) {
        closeSocket(socket);
        return -1;
    }
    char piece[kMasterReadPiece];
    int received;
    do {
        // A 300-byte reply may come as 128, 128 and 44 bytes; the 44 ends the loop unless the
        // headers announce more. A reply of exactly 256 bytes needs one more read, which returns 0
        // when the peer closes.
        received = receivePiece(socket, piece, static_cast<int>(sizeof piece));
        if (received < 0 || text.size() + static_cast<std::size_t>(received) > kMasterReplyLimit) {
            closeSocket(socket);
            text.clear();
            return -1;
        }
        text.append(piece, static_cast<std::size_t>(received));
        // Every full piece may be followed by more, and so may a shorter one while the reply
        // announces more body than it holds: over a real network a long list arrives in
        // segments, and a read may return what has come so far.
    } while (received == static_cast<int>(sizeof piece) ||
             (received > 0 && awaitsDeclaredBody(text)));
    closeSocket(socket);
    return static_cast<int>(text.size());
}

} // namespace fbz
