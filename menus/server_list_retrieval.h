#pragma once
// The server list's retrieval: one list request to the master server in a background
// thread, its outcome handed to the main thread through a guarded slot.
#include "net/master_requests.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

namespace fbz
{

class MasterServerClient;

// What one retrieval came to, and what the window shows for it.
struct ServerListOutcome {
    enum class Kind {
        Listed,        // a list was parsed: one row per entry, "%d servers found"
        NoMarker,      // the reply holds no "-list-": "Could not retrieve server list"
        NoConnection,  // fetchList -2: "Cannot connect to masterserver"
        NothingToShow, // an empty reply or a failed send or receive: the caption stays
    };
    Kind kind = Kind::NothingToShow;
    std::vector<ServerListEntry> entries;
};

// The outcome of fetchList's result and reply text.
ServerListOutcome readListReply(int fetchResult, std::string_view reply);

// Runs retrievals one at a time. Main thread: start() and take(). The background thread
// touches only the master server client and the result slot, both shared with it, so
// neither can be freed before it ends; it is never joined (a retrieval that outlives the
// menu ends on its own and its result is dropped with the slot).
class ServerListRetrieval
{
  public:
    explicit ServerListRetrieval(std::shared_ptr<MasterServerClient> client);

    // Starts a retrieval; false (and nothing started) while one is running.
    bool start();
    bool running() const { return running_; }
    // The finished retrieval's outcome, once; none while it runs or when none was started.
    std::optional<ServerListOutcome> take();

  private:
    // The hand-over between the retrieval thread and the main thread; `lock` guards
    // `outcome`, which the thread fills once and the main thread empties.
    struct Slot {
        std::mutex lock;
        std::optional<ServerListOutcome> outcome;
    };

    std::shared_ptr<MasterServerClient> client_;
    std::shared_ptr<Slot> slot_;
    bool running_ = false; // main thread only
};

} // namespace fbz
