#pragma once

#include "net/master_requests.h"
#include "platform/log/log_sink.h"
#include "platform/socket/socket.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace fbz
{

// Plain HTTP/1.1 requests to the master server on port 80: register (add), unregister
// (delete), fetch the server list, and once per object a look at the root page, which may
// name another host to use from then on. Every request opens its own connection and closes
// it after the reply; one lock of the object is held across each request, so a delete made
// while an add runs follows it.
class MasterServerClient
{
  public:
    explicit MasterServerClient(std::string_view host, LogSink& log = consoleLog());
    MasterServerClient(const MasterServerClient&) = delete;
    MasterServerClient& operator=(const MasterServerClient&) = delete;

    // The add request ("register" is a word of the language): 0, or -1 on failure. Marks the
    // server as registered also when no connection could be made, so a stop always tries
    // the delete.
    int registerServer(std::string_view serverName, int port, int players, int maxPlayers,
                       float version);
    // The delete request when registered: 0, or -1 when sending or receiving failed.
    int unregister();
    // The list reply into `text`, headers included: its length (> 0), 0 when the reply was
    // empty, -1 when sending or receiving failed or the reply is longer than
    // kMasterReplyLimit, -2 when no connection could be made.
    int fetchList(std::string& text);
    // Asks for the root page and follows its link: the page's length, -1 on a send or
    // receive failure (or a page longer than kMasterReplyLimit), -2 without a connection.
    int checkRedirect();

    std::string masterHost() const;
    bool registered() const { return registered_; }
    bool redirectChecked() const { return redirectChecked_; }

  private:
    int checkRedirectLocked();
    // A connected socket to the master host on port 80, or kInvalidSocket.
    SocketHandle connectToMaster();
    bool sendText(SocketHandle socket, const std::string& text);
    // One read of at most kMasterAckSize bytes; true when it did not fail.
    bool readAcknowledgement(SocketHandle socket);
    // Waits for and receives one piece; the count, 0 at the end, -1 on failure or time-out.
    int receivePiece(SocketHandle socket, char* buffer, int capacity);

    LogSink& log_;
    mutable std::mutex requestLock_;
    char masterHost_[kMasterHostSize] = {};
    std::atomic<std::uint8_t> redirectChecked_{0};
    std::atomic<std::uint8_t> registered_{0};
};

} // namespace fbz
