#pragma once

// The list on disk: one SQLite file in WAL mode, so a restart of the master keeps its
// entries. Only the start-up and the DatabaseWriter use it, one thread at a time.

#include "master/entry_change.h"

#include <string>
#include <vector>

struct sqlite3;

namespace fbz
{

class EntryDatabase
{
  public:
    EntryDatabase() = default;
    ~EntryDatabase();
    EntryDatabase(const EntryDatabase&) = delete;
    EntryDatabase& operator=(const EntryDatabase&) = delete;

    // Opens or creates the file; false with the reason in `error`.
    bool open(const std::string& path, std::string& error);
    // Every stored entry that is well formed; a row that is not is left out (the file is
    // outside input: it may come from another version or be edited by hand).
    std::vector<MasterEntry> loadAll(std::string& error);
    // Applies the changes in one transaction; false with the reason in `error`.
    bool apply(const std::vector<EntryChange>& changes, std::string& error);

  private:
    bool execute(const char* sql, std::string& error);

    sqlite3* db_ = nullptr;
};

} // namespace fbz
