/*
 * Maps a request to its reply through a chain of checks in which the first match answers: HTTP
 * version, method, path, then kind of peer. The root page and the list are served to any peer,
 * while add and delete need an IPv4 address and use the one the connection came from, not one from
 * the query.
 */
#include "master/request_routing.h"

#include "net/master_protocol.h"

namespace fbz
{

namespace
{

constexpr char kTextType[] = "text/plain; charset=utf-8";
constexpr char kHtmlType[] = "text/html; charset=utf-8";
// An "OK" promises the change survives a restart; when the disk refused it, the server is told.
constexpr char kNotSaved[] = "the list could not be saved";

// The content type is kept as a bare pointer, which works because the type strings are constants
// that outlive each reply.
MasterReply textReply(int status, std::string text)
{
    return {status, kTextType, std::make_shared<const std::string>(std::move(text) + "\n")};
}

bool isKnownVersion(std::string_view version)
{
    return version == "HTTP/1.1" || version == "HTTP/1.0";
}

MasterReply answerAdd(MasterService& service, const MasterRequest& request)
{
    AddRequest add{};
    const AddQueryError error = parseAddQuery(targetQuery(request.target), add);
    if (error != AddQueryError::None)
        return textReply(HttpStatus::kBadRequest, addQueryErrorText(error));
    const MasterService::AddAnswer answer = service.add(request.peerAddress, add, request.nowMs);
    // Checked before kept, because a refused add reports kept as true.
    if (answer.outcome == AddOutcome::RefusedFull)
        return textReply(HttpStatus::kServiceUnavailable, "the list is full");
    // The entry is already in the list in memory at this point; the reply only tells that its
    // write failed.
    if (!answer.kept)
        return textReply(HttpStatus::kServiceUnavailable, kNotSaved);
    return textReply(HttpStatus::kOk, "OK");
}

} // namespace

std::string rootPage(std::size_t entryCount, const std::string& redirectHost)
{
    std::string page = "<!DOCTYPE html>\n<html><head><title>Fretblaze master server</title>"
                       "</head><body><h1>Fretblaze master server</h1><p>";
    page += std::to_string(entryCount);
    page += entryCount == 1 ? " server listed.</p>" : " servers listed.</p>";
    // The host goes into the page unescaped, so it may hold only the characters isRedirectHost()
    // describes.
    if (!redirectHost.empty())
        page += "<p>This list has moved to <a href=\"http://" + redirectHost + "/\">" +
                redirectHost + "</a>.</p>";
    page += "</body></html>";
    return page;
}

MasterReply answerRequest(MasterService& service, const MasterRequest& request,
                          const std::string& redirectHost)
{
    if (!isKnownVersion(request.version))
        return textReply(HttpStatus::kBadRequest, "unsupported HTTP version");
    if (request.method != "GET")
        return textReply(HttpStatus::kMethodNotAllowed, "only GET is served");
    const std::string_view path = targetPath(request.target);
    if (path == kMasterRootPath)
        return {HttpStatus::kOk, kHtmlType,
                std::make_shared<const std::string>(rootPage(service.size(), redirectHost))};
    if (path == kMasterListPath)
        return {HttpStatus::kOk, kTextType, service.listBody(request.nowMs)};
    if (path != kMasterAddPath && path != kMasterDeletePath)
        return textReply(HttpStatus::kNotFound, "not found");
    // Entries are keyed by the IPv4 address the game shows and joins.
    if (!request.peerIsIpv4)
        return textReply(HttpStatus::kBadRequest, "only IPv4 servers can be listed");
    if (path == kMasterAddPath)
        return answerAdd(service, request);
    // Removes all entries of the peer's address, whatever the query says. With none listed there
    // is nothing to wait for, and the reply is "OK" as well.
    if (!service.removeAddress(request.peerAddress).kept)
        return textReply(HttpStatus::kServiceUnavailable, kNotSaved);
    return textReply(HttpStatus::kOk, "OK");
}

} // namespace fbz
