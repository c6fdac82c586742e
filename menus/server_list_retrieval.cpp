/*
 * Fetches the server list without holding up the menu. start() launches a detached thread that
 * makes the request, reads the reply and leaves the outcome in the slot; the main thread polls
 * take() until it gets that outcome.
 */
#include "menus/server_list_retrieval.h"

#include "net/master_server_client.h"

#include <string>
#include <thread>

namespace fbz
{

ServerListOutcome readListReply(int fetchResult, std::string_view reply)
{
    ServerListOutcome outcome;
    // Results of 0 and the other negative ones keep the default kind, NothingToShow.
    if (fetchResult == -2) {
        outcome.kind = ServerListOutcome::Kind::NoConnection;
    } else if (fetchResult > 0) {
        outcome.kind = parseServerList(reply, outcome.entries) ? ServerListOutcome::Kind::Listed
                                                               : ServerListOutcome::Kind::NoMarker;
    }
    return outcome;
}

ServerListRetrieval::ServerListRetrieval(std::shared_ptr<MasterServerClient> client)
    : client_(std::move(client)), slot_(std::make_shared<Slot>())
{
}

bool ServerListRetrieval::start()
{
    if (running_)
        return false;
    running_ = true;
    // Retrieval thread: runs one list request with the shared client (whose own lock keeps
    // its requests apart), then takes the slot's lock once to leave the outcome.
    std::thread([client = client_, slot = slot_] {
        std::string reply;
        const int result = client->fetchList(reply);
        ServerListOutcome outcome = readListReply(result, reply);
        // The request and the parsing are done before the lock is taken, so take() waits at most
        // for a move.
        const std::lock_guard<std::mutex> hold(slot->lock);
        slot->outcome = std::move(outcome);
    }).detach();
    return true;
}

std::optional<ServerListOutcome> ServerListRetrieval::take()
{
    if (!running_)
        return std::nullopt;
    std::optional<ServerListOutcome> outcome;
    {
        const std::lock_guard<std::mutex> hold(slot_->lock);
        outcome.swap(slot_->outcome);
    }
    // Only collecting the outcome ends a retrieval: start() refuses until then, so a new thread
    // never finds an old outcome in the slot.
    if (outcome)
        running_ = false;
    return outcome;
}

} // namespace fbz
