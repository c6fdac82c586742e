/*
 * Keeps the list in one SQLite table through a single connection, which open must set up before
 * loadAll or apply is called. Rows are range-checked on their way in by readRow, and changes go
 * out through two statements inside one transaction. Statements are prepared for each call and
 * finalized when it returns, so none outlives the connection. A failure puts SQLite's own text in
 * `error`; a success leaves that string as it was.
 */
#include "master/entry_database.h"

#include "master/request_decoding.h"

#include <sqlite3.h>

#include <cstring>
#include <limits>
#include <memory>

namespace fbz
{

namespace
{

// How long a call waits for a lock held by another connection before it fails as busy.
constexpr int kBusyTimeoutMs = 5000;
// The upper bounds have SQLite's 64-bit type, so a column is compared at full width before it is
// narrowed.
constexpr sqlite3_int64 kHighestAddress = std::numeric_limits<std::uint32_t>::max();
constexpr sqlite3_int64 kHighestPort = std::numeric_limits<std::uint16_t>::max();
constexpr sqlite3_int64 kHighestCount = std::numeric_limits<std::uint8_t>::max();

// IF NOT EXISTS leaves an existing table as it is, so a column added here does not reach a file
// created earlier.
constexpr char kSchema[] = "CREATE TABLE IF NOT EXISTS entries("
                           " address INTEGER NOT NULL, port INTEGER NOT NULL,"
                           " players INTEGER NOT NULL, max_players INTEGER NOT NULL,"
                           " version TEXT NOT NULL, name BLOB NOT NULL,"
                           " last_add_ms INTEGER NOT NULL,"
                           " PRIMARY KEY(address, port)) WITHOUT ROWID";
// readRow takes the columns by position, counted from 0 in this order.
constexpr char kSelectAll[] =
    "SELECT address, port, players, max_players, version, name, last_add_ms FROM entries";
// The primary key makes a second store of the same address and port replace the row. Parameters 1
// and 2 mean the same here and in kDelete, so apply binds the key once for both.
constexpr char kUpsert[] =
    "INSERT OR REPLACE INTO entries(address, port, players, max_players, version, name,"
    " last_add_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7)";
constexpr char kDelete[] = "DELETE FROM entries WHERE address = ?1 AND port = ?2";

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

Statement prepare(sqlite3* db, const char* sql, std::string& error)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return Statement(statement);
}

bool inRange(sqlite3_int64 value, sqlite3_int64 low, sqlite3_int64 high)
{
    return value >= low && value <= high;
}

// The bytes of a text or blob column, never read beyond what SQLite reports.
std::string_view columnBytes(sqlite3_stmt* statement, int column)
{
    // The pointer is fetched before the size, because the first call may convert the value and the
    // size must be that of the result. The view is valid only until the statement is stepped,
    // reset or finalized.
    const void* data = sqlite3_column_blob(statement, column);
    const int size = sqlite3_column_bytes(statement, column);
    if (data == nullptr || size <= 0)
        return {};
    return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Turns the current row into an entry; on false `entry` is untouched. SQLite does not enforce the
// declared column types: text such as "abc" in the port column reads as 0 and fails the lower
// bound of 1.
bool readRow(sqlite3_stmt* row, MasterEntry& entry)
{
    const sqlite3_int64 address = sqlite3_column_int64(row, 0);
    const sqlite3_int64 port = sqlite3_column_int64(row, 1);
    const sqlite3_int64 players = sqlite3_column_int64(row, 2);
    const sqlite3_int64 maxPlayers = sqlite3_column_int64(row, 3);
    const std::string_view version = columnBytes(row, 4);
    // The range checks must come before the casts: port 65537 would otherwise become 1. The memcpy
    // below has no length check and relies on isVersionText for it.
    if (!inRange(address, 0, kHighestAddress) || !inRange(port, 1, kHighestPort) ||
        !inRange(players, 0, kHighestCount) || !inRange(maxPlayers, 0, kHighestCount) ||
        !isVersionText(version))
        return false;
    // Zeroing the whole entry supplies the terminator after the version, which is copied without
    // one.
    entry = MasterEntry{};
    entry.key = {static_cast<std::uint32_t>(address), static_cast<std::uint16_t>(port)};
    entry.players = static_cast<std::uint8_t>(players);
    entry.maxPlayers = static_cast<std::uint8_t>(maxPlayers);
    std::memcpy(entry.version, version.data(), version.size());
    cleanServerName(columnBytes(row, 5), entry.name);
    entry.lastAddMs = sqlite3_column_int64(row, 6);
    return true;
}

} // namespace

EntryDatabase::~EntryDatabase()
{
    // Closing a null handle does nothing, so a database that was never opened can be destroyed
    // too.
    sqlite3_close(db_);
}

bool EntryDatabase::execute(const char* sql, std::string& error)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The text must be copied before sqlite3_free releases it; freeing null is allowed.
    error = message != nullptr ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    return false;
}

bool EntryDatabase::open(const std::string& path, std::string& error)
{
    // A failed open usually still yields a handle, which carries the error text and is closed by
    // the destructor. NOMUTEX leaves it to the callers not to use the connection from two threads
    // at once.
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
        return false;
    }
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    // WAL: the writer's commits do not wait for readers of the file (backups, an operator's
    // sqlite3 shell); NORMAL is durable across a crash of the process.
    return execute("PRAGMA journal_mode=WAL", error) &&
           execute("PRAGMA synchronous=NORMAL", error) && execute(kSchema, error);
}

std::vector<MasterEntry> EntryDatabase::loadAll(std::string& error)
{
    std::vector<MasterEntry> entries;
    Statement select = prepare(db_, kSelectAll, error);
    if (!select)
        return entries;
    int step;
    while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
        MasterEntry entry;
        if (readRow(select.get(), entry))
            entries.push_back(entry);
    }
    // A read that breaks off keeps the entries gathered so far and reports the error beside them.
    // The caller tells the cases apart by `error`, which must therefore be empty on entry.
    if (step != SQLITE_DONE)
        error = sqlite3_errmsg(db_);
    return entries;
}

// Changes run in the order given, so the last one for a key wins: a store followed by a removal
// leaves no row. One failed step undoes the whole batch.
bool EntryDatabase::apply(const std::vector<EntryChange>& changes, std::string& error)
{
    Statement upsert = prepare(db_, kUpsert, error);
    Statement remove = prepare(db_, kDelete, error);
    // Both statements are prepared before BEGIN, so a failure to prepare leaves no transaction
    // open.
    if (!upsert || !remove || !execute("BEGIN", error))
        return false;
    for (const EntryChange& change : changes) {
        const MasterEntry& entry = change.entry;
        sqlite3_stmt* statement =
            change.kind == EntryChange::Kind::Store ? upsert.get() : remove.get();
        // A statement that has been stepped refuses new bindings until it is reset.
        sqlite3_reset(statement);
        sqlite3_bind_int64(statement, 1, entry.key.address);
        sqlite3_bind_int64(statement, 2, entry.key.port);
        if (change.kind == EntryChange::Kind::Store) {
            sqlite3_bind_int64(statement, 3, entry.players);
            sqlite3_bind_int64(statement, 4, entry.maxPlayers);
            sqlite3_bind_text(statement, 5, entry.version,
                              static_cast<int>(::strnlen(entry.version, sizeof entry.version)),
                              SQLITE_TRANSIENT);
            sqlite3_bind_blob(statement, 6, entry.name,
                              static_cast<int>(::strnlen(entry.name, sizeof entry.name)),
                              SQLITE_TRANSIENT);
            sqlite3_bind_int64(statement, 7, entry.lastAddMs);
        }
        if (sqlite3_step(statement) != SQLITE_DONE) {
            error = sqlite3_errmsg(db_);
            // The rollback gets its own string, so the error that caused it is the one the caller
            // sees.
            std::string ignored;
            execute("ROLLBACK", ignored);
            return false;
        }
    }
    return execute("COMMIT", error);
}

} // namespace fbz
