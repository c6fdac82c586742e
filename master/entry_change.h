#pragma once

#include "master/master_entry.h"

namespace fbz
{

// One change of the list to keep on disk.
struct EntryChange {
    enum class Kind { Store, Remove };
    Kind kind;
    MasterEntry entry; // for Remove only its key counts
};

} // namespace fbz
