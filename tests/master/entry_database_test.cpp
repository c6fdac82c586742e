// The list on disk: what is written comes back, and a file edited by hand cannot put a
// malformed entry on the list.
#include "master/database_writer.h"
#include "master/entry_database.h"
#include "master/master_service.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

// The braces zero the whole entry before the fields are filled. Name and version are copied
// without a length check, so they must fit their arrays.
MasterEntry entry(std::uint32_t address, std::uint16_t port, const char* name)
{
    MasterEntry made{};
    made.key = {address, port};
    made.players = 2;
    made.maxPlayers = 8;
    std::strcpy(made.name, name);
    std::strcpy(made.version, "0.900000");
    made.lastAddMs = 1'700'000'000'123;
    return made;
}

// Works through a connection of its own, beside any EntryDatabase that is open on the file.
// ASSERT_EQ leaves this helper only; the calling test goes on.
void runSql(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // message stays null when the statement succeeds, and sqlite3_free accepts that.
    sqlite3_free(message);
    sqlite3_close(db);
}

TEST(EntryDatabase, WrittenEntriesComeBackAfterReopening)
{
    test::TempDir dir;
    std::string error;
    {
        // The writer is declared after the database and so destroyed before it. The test makes no
        // call to flush: the five pushes have to be on disk once this scope is left.
        EntryDatabase database;
        ASSERT_TRUE(database.open(dir.file("list.db"), error)) << error;
        DatabaseWriter writer(database, [](const std::string& line) { ADD_FAILURE() << line; });
        writer.push({EntryChange::Kind::Store, entry(0x7F000001, 50505, "My Server")});
        writer.push({EntryChange::Kind::Store, entry(0x7F000001, 50506, "Second")});
        writer.push({EntryChange::Kind::Store, entry(0x0A000001, 1, "Café")});
        // The removal has to find its row by address and port, since the name is left empty here.
        writer.push({EntryChange::Kind::Remove, entry(0x7F000001, 50506, "")});
        MasterEntry refreshed = entry(0x7F000001, 50505, "My Server");
        refreshed.players = 3;
        // Same key as the first entry, so this must replace that row: three stores less one
        // removal, plus this one, leave two entries.
        writer.push({EntryChange::Kind::Store, refreshed});
    }
    EntryDatabase reopened;
    ASSERT_TRUE(reopened.open(dir.file("list.db"), error)) << error;
    const auto entries = reopened.loadAll(error);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(entries.size(), 2u);
    // Pushed third but expected first: 0x0A000001 is lower than 0x7F000001.
    EXPECT_STREQ(entries[0].name, "Café");
    EXPECT_EQ(entries[1].key, (EntryKey{0x7F000001, 50505}));
    EXPECT_EQ(entries[1].players, 3);
    EXPECT_EQ(entries[1].maxPlayers, 8);
    EXPECT_STREQ(entries[1].version, "0.900000");
    EXPECT_EQ(entries[1].lastAddMs, 1'700'000'000'123);
}

// Links the service to the disk through the writer's change log, and checks that kept tells
// whether a change really reached the file.
TEST(EntryDatabase, AnAnsweredAddIsOnDiskWhenItsWaitEnds)
{
    test::TempDir dir;
    std::string error;
    EntryDatabase database;
    ASSERT_TRUE(database.open(dir.file("list.db"), error)) << error;
    // Declared before the writer, whose callback refers to it, so it outlives the writer.
    std::vector<std::string> errors;
    DatabaseWriter writer(database, [&](const std::string& line) { errors.push_back(line); });
    MasterService service(
        StoreLimits{}, [](const std::string&) {}, writer.changeLog());
    AddRequest request{};
    std::strcpy(request.name, "Jam");
    std::strcpy(request.version, "0.900000");
    request.port = 50505;
    EXPECT_TRUE(service.add(0x7F000001, request, 1).kept);
    {
        // A second connection sees the entry at once: nothing of it waits in the writer.
        EntryDatabase reader;
        ASSERT_TRUE(reader.open(dir.file("list.db"), error)) << error;
        EXPECT_EQ(reader.loadAll(error).size(), 1u);
    }
    EXPECT_TRUE(service.removeAddress(0x7F000001).kept);

    // Taking the table away under the open connection makes the following writes fail.
    runSql(dir.file("list.db"), "DROP TABLE entries");
    const MasterService::AddAnswer refused = service.add(0x7F000001, request, 2);
    // The entry was removed above, so this counts as a new add. The outcome describes the list in
    // memory, kept the disk, and the two may differ.
    EXPECT_EQ(refused.outcome, AddOutcome::Added);
    EXPECT_FALSE(refused.kept) << "a write that failed is no \"OK\"";
    EXPECT_FALSE(service.removeAddress(0x7F000001).kept);
    // One error line for the failed add and one for the failed removal.
    EXPECT_EQ(errors.size(), 2u);
}

TEST(EntryDatabase, RowsEditedByHandAreCheckedOnLoad)
{
    test::TempDir dir;
    std::string error;
    {
        // Opening creates the table that the inserts below rely on.
        EntryDatabase database;
        ASSERT_TRUE(database.open(dir.file("list.db"), error)) << error;
    }
    const std::string insert = "INSERT INTO entries VALUES";
    // Ten rows, of which eight break one rule each and are expected to be dropped. Port 70000 is
    // above 65535, and 4294967296 is one more than the largest 32-bit address.
    runSql(dir.file("list.db"),
           insert + "(1, 80, 1, 4, '0.9', 'good', 5);" + insert +
               "(2, 0, 1, 4, '0.9', 'port 0', 5);" + insert +
               "(3, 70000, 1, 4, '0.9', 'port too high', 5);" + insert +
               "(4, 80, 300, 4, '0.9', 'too many players', 5);" + insert +
               "(5, 80, 1, -1, '0.9', 'negative capacity', 5);" + insert +
               "(-6, 80, 1, 4, '0.9', 'negative address', 5);" + insert +
               "(4294967296, 80, 1, 4, '0.9', 'address too high', 5);" + insert +
               "(8, 80, 1, 4, '0.9 x', 'bad version', 5);" + insert + "(9, 80, 1, 4, '" +
               std::string(40, '9') + "', 'long version', 5);" + insert +
               "(10, 80, 1, 4, '0.9', 'forged' || char(10) || '1.2.3.4:1 0 4 0.9 x' || '" +
               std::string(100, 'n') + "', 5);");
    EntryDatabase database;
    ASSERT_TRUE(database.open(dir.file("list.db"), error)) << error;
    const auto entries = database.loadAll(error);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].name, "good");
    EXPECT_EQ(entries[1].key.address, 10u);
    // The tenth row is repaired, not dropped: its line break is removed and the name is cut to 63
    // characters, 25 from the two leading pieces plus 38 of the 100 letters.
    EXPECT_EQ(std::string(entries[1].name),
              std::string("forged1.2.3.4:1 0 4 0.9 x") + std::string(100, 'n').substr(0, 38));
}

// SQLite opens a file without reading it and reports bad content at the first statement, so open()
// has to touch the content to fail here.
TEST(EntryDatabase, FileThatIsNoDatabaseIsReported)
{
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("list.db"), std::string(4096, 'x')));
    EntryDatabase database;
    std::string error;
    EXPECT_FALSE(database.open(dir.file("list.db"), error));
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace fbz
