#pragma once

#include "master/master_entry.h"

#include <functional>
#include <memory>

namespace fbz
{

// One change of the list to keep on disk.
struct EntryChange {
    enum class Kind { Store, Remove };
    Kind kind;
    MasterEntry entry; // for Remove only its key counts
};

// The disk write a change goes out with, shared by every change of that write.
struct WriteOutcome {
    bool done = false;
    bool written = false;
};
using PendingWrite = std::shared_ptr<const WriteOutcome>;

// Where the list's changes are kept: `record` queues one change and returns the write it goes
// out with (null when nothing is kept); `awaitWrite` blocks until that write is done and says
// whether it reached the disk. Either may be empty: then nothing is kept or waited for.
struct ChangeLog {
    std::function<PendingWrite(const EntryChange&)> record;
    std::function<bool(const PendingWrite&)> awaitWrite;
};

} // namespace fbz
