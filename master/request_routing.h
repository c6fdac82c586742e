#pragma once

// Which reply each request gets: the four paths the game and its servers use, and errors for
// everything else. Plain data in and out, so the rules run without a socket; the HTTP layer
// only carries the reply.

#include "master/master_service.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace fbz
{

struct HttpStatus {
    static constexpr int kOk = 200;
    static constexpr int kBadRequest = 400;
    static constexpr int kNotFound = 404;
    static constexpr int kMethodNotAllowed = 405;
    static constexpr int kServiceUnavailable = 503;
};

struct MasterRequest {
    std::string_view method;
    std::string_view version; // "HTTP/1.1"
    std::string_view target;  // path and query exactly as sent
    // The peer's IPv4 address in host byte order; false for any other kind of peer.
    bool peerIsIpv4;
    std::uint32_t peerAddress;
    std::int64_t nowMs;
};

struct MasterReply {
    int status;
    const char* contentType;
    std::shared_ptr<const std::string> body;
};

// The root page: no link at all, or with a redirect host one link href="http://HOST/", which
// moves the game to HOST. It ends with "</html>", where the game stops reading.
std::string rootPage(std::size_t entryCount, const std::string& redirectHost);

MasterReply answerRequest(MasterService& service, const MasterRequest& request,
                          const std::string& redirectHost);

} // namespace fbz
