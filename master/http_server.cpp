#include "master/http_server.h"

#include "master/console_lines.h"
#include "master/request_routing.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>

namespace fbz
{

namespace
{

// A request line and its headers must fit in this; the game's requests take under 300 bytes.
constexpr std::size_t kConnectionMemory = 16 * 1024;
// A message of the HTTP library is cut to this, terminator included.
constexpr std::size_t kLibraryMessageSize = 512;
constexpr char kLibraryKey[] = "HTTP library";
// However slowly a client reads, a connection ends after this.
constexpr std::chrono::seconds kConnectionLifetime{120};

// The request target as it arrived, before the library decodes it in place.
struct RequestContext {
    std::string target;
};

void* keepTarget(void*, const char* uri, MHD_Connection*)
{
    return new RequestContext{uri != nullptr ? uri : ""};
}

void forgetRequest(void*, MHD_Connection*, void** requestContext, MHD_RequestTerminationCode)
{
    delete static_cast<RequestContext*>(*requestContext);
    *requestContext = nullptr;
}

// The peer's IPv4 address in host byte order; nothing for any other kind of peer.
std::optional<std::uint32_t> ipv4Address(const sockaddr* address)
{
    if (address == nullptr || address->sa_family != AF_INET)
        return std::nullopt;
    sockaddr_in peer{};
    std::memcpy(&peer, address, sizeof peer);
    return ntohl(peer.sin_addr.s_addr);
}

std::optional<std::uint32_t> peerOf(MHD_Connection* connection)
{
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    return info != nullptr ? ipv4Address(info->client_addr) : std::nullopt;
}

std::string refusalReason(Admission admission, const AdmissionLimits& limits)
{
    switch (admission) {
    case Admission::AddressFull:
        return "it holds " + std::to_string(limits.perAddress) + " connections";
    case Admission::OnlyReservedLeft:
        return "the last " + std::to_string(limits.reserved) +
               " connections are kept for addresses that hold none";
    case Admission::TableFull:
        return std::to_string(limits.total) + " connections are open";
    case Admission::Accepted:
        break;
    }
    return "refused";
}

// Asked by the library before it takes a new connection.
MHD_Result admitConnection(void* server, const sockaddr* address, socklen_t)
{
    auto& self = *static_cast<MasterHttpServer*>(server);
    const std::uint32_t peer = ipv4Address(address).value_or(0);
    const Admission admission = self.admission().check(peer);
    if (admission == Admission::Accepted)
        return MHD_YES;
    const std::string from = addressText(peer);
    self.service().refusals().refused(from,
                                      "refused a connection from " + from + ": " +
                                          refusalReason(admission, self.admissionLimits()),
                                      wallClockMs());
    return MHD_NO;
}

void watchConnection(void* server, MHD_Connection* connection, void**,
                     MHD_ConnectionNotificationCode code)
{
    auto& self = *static_cast<MasterHttpServer*>(server);
    const std::uint32_t peer = peerOf(connection).value_or(0);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
        self.admission().opened(peer);
        const MHD_ConnectionInfo* info =
            MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
        if (info != nullptr)
            self.watchdog().opened(connection, info->connect_fd);
    } else {
        self.admission().closed(peer);
        self.watchdog().closed(connection);
    }
}

void releaseBody(void* body)
{
    delete static_cast<std::shared_ptr<const std::string>*>(body);
}

MHD_Result sendReply(MHD_Connection* connection, const MasterReply& reply)
{
    // The response holds its own reference to the body, so a list being sent stays valid
    // while a change builds the next one.
    auto* holder = new std::shared_ptr<const std::string>(reply.body);
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        reply.body->size(), const_cast<char*>(reply.body->data()), releaseBody, holder);
    if (response == nullptr) {
        delete holder;
        return MHD_NO;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType);
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
    const MHD_Result queued =
        MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
    MHD_destroy_response(response);
    return queued;
}

MHD_Result answer(void* server, MHD_Connection* connection, const char*, const char* method,
                  const char* version, const char*, std::size_t*, void** requestContext)
{
    auto& self = *static_cast<MasterHttpServer*>(server);
    self.watchdog().requestArrived(connection);
    const auto* context = static_cast<const RequestContext*>(*requestContext);
    MasterRequest request{};
    request.method = method != nullptr ? method : "";
    request.version = version != nullptr ? version : "";
    request.target = context != nullptr ? std::string_view(context->target) : "";
    request.nowMs = wallClockMs();
    if (const std::optional<std::uint32_t> peer = peerOf(connection)) {
        request.peerIsIpv4 = true;
        request.peerAddress = *peer;
    }
    return sendReply(connection,
                     answerRequest(self.service(), request, self.options().redirectHost));
}

// The library's own messages (a peer that reset its connection, for one) come without an
// address, so they share one key of the limited lines.
void logLibraryMessage(void* server, const char* format, va_list arguments)
{
    char text[kLibraryMessageSize];
    std::vsnprintf(text, sizeof text, format, arguments);
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    static_cast<MasterHttpServer*>(server)->libraryLines().refused(kLibraryKey, line,
                                                                   wallClockMs());
}

} // namespace

MasterHttpServer::MasterHttpServer(MasterService& service, const MasterOptions& options)
    : service_(service),
      options_(options), admissionLimits_{options.connectionLimit, options.connectionsPerAddress,
                                          reservedConnections(options.connectionLimit)},
      admission_(admissionLimits_), libraryLines_(writeErrorLine, "messages"),
      watchdog_(std::chrono::seconds(options.requestTimeoutSeconds), kConnectionLifetime)
{
}

MasterHttpServer::~MasterHttpServer()
{
    stop();
}

bool MasterHttpServer::start(std::string& error)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(options_.listenPort);
    address.sin_addr.s_addr = htonl(options_.listenAddress);
    const unsigned flags = MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ERROR_LOG;
    // The admission decides; the library's own caps only back it up, above the one connection
    // per pool thread the admission may overshoot by. The library splits its total among the
    // threads, so each thread's share must hold the whole table.
    const unsigned threads = options_.threads;
    const unsigned libraryTotal = (options_.connectionLimit + threads) * threads;
    const unsigned libraryPerAddress = options_.connectionsPerAddress + threads;
    // The logger comes first, so the library's messages about the later options reach it too.
    errno = 0;
    daemon_ = MHD_start_daemon(
        flags, options_.listenPort, &admitConnection, this, &answer, this,
        MHD_OPTION_EXTERNAL_LOGGER, &logLibraryMessage, this, MHD_OPTION_SOCK_ADDR,
        reinterpret_cast<const sockaddr*>(&address), MHD_OPTION_THREAD_POOL_SIZE, threads,
        MHD_OPTION_CONNECTION_LIMIT, libraryTotal, MHD_OPTION_PER_IP_CONNECTION_LIMIT,
        libraryPerAddress, MHD_OPTION_CONNECTION_TIMEOUT,
        static_cast<unsigned>(options_.requestTimeoutSeconds), MHD_OPTION_CONNECTION_MEMORY_LIMIT,
        kConnectionMemory, MHD_OPTION_URI_LOG_CALLBACK, &keepTarget, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &forgetRequest, nullptr, MHD_OPTION_NOTIFY_CONNECTION,
        &watchConnection, this, MHD_OPTION_END);
    if (daemon_ == nullptr) {
        error = errno != 0 ? std::strerror(errno) : "the HTTP library could not start";
        return false;
    }
    return true;
}

void MasterHttpServer::stop()
{
    if (daemon_ != nullptr)
        MHD_stop_daemon(daemon_);
    daemon_ = nullptr;
}

} // namespace fbz
