// The list's rules without a socket: keys, caps, ageing, and the list text read back by the
// game's own list parser.
#include "master/entry_store.h"
#include "master/master_service.h"
#include "net/master_requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

constexpr std::uint32_t kAddressA = 0x0A000005; // 10.0.0.5
constexpr std::uint32_t kAddressB = 0xC0A80102; // 192.168.1.2
constexpr std::int64_t kStartMs = 1'700'000'000'000;
constexpr std::int64_t kMinuteMs = 60'000;

// Builds a stored entry directly, with address and time already filled in, for tests that call the
// store without the service. The value-initialised struct leaves zeros behind the copied strings,
// which ListText relies on when it overwrites them. Both strings are copied unchecked, so a name
// must be shorter than its field.
MasterEntry entry(std::uint32_t address, std::uint16_t port, std::int64_t lastAddMs,
                  const char* name = "Jam")
{
    MasterEntry made{};
    made.key = {address, port};
    made.players = 1;
    made.maxPlayers = 4;
    std::strcpy(made.name, name);
    std::strcpy(made.version, "0.900000");
    made.lastAddMs = lastAddMs;
    return made;
}

// The request form of the same data. It carries neither address nor time, because the service
// takes those as separate arguments: the address comes from the caller, not from what the request
// says.
AddRequest addRequest(std::uint16_t port, std::uint8_t players, const char* name = "Jam")
{
    AddRequest request{};
    std::strcpy(request.name, name);
    request.port = port;
    request.players = players;
    request.maxPlayers = 4;
    std::strcpy(request.version, "0.900000");
    return request;
}

// Walks the store in key order, so the ports come out ascending whatever order they were added in.
// Tests can therefore compare with a sorted literal.
std::vector<std::uint16_t> portsOf(const EntryStore& store, std::uint32_t address)
{
    std::vector<std::uint16_t> ports;
    for (const auto& [key, value] : store.entries)
        if (key.address == address)
            ports.push_back(key.port);
    return ports;
}

TEST(EntryStoreKeys, SameAddressAndPortRefreshesAndOtherPortsAreOtherEntries)
{
    EntryStore store;
    const StoreLimits limits;
    EXPECT_EQ(addEntry(store, entry(kAddressA, 50505, kStartMs), limits).outcome,
              AddOutcome::Added);
    // Same key, but a later time, another name and another count. The checks at the end show that
    // a refresh overwrites the stored fields and not just the time.
    MasterEntry changed = entry(kAddressA, 50505, kStartMs + kMinuteMs, "Renamed");
    changed.players = 3;
    EXPECT_EQ(addEntry(store, changed, limits).outcome, AddOutcome::Refreshed);
    EXPECT_EQ(addEntry(store, entry(kAddressA, 50506, kStartMs), limits).outcome,
              AddOutcome::Added);
    EXPECT_EQ(addEntry(store, entry(kAddressB, 50505, kStartMs), limits).outcome,
              AddOutcome::Added);
    // Four adds leave three entries, since the second one landed on the first one's key.
    ASSERT_EQ(store.entries.size(), 3u);
    const MasterEntry& refreshed = store.entries.at({kAddressA, 50505});
    EXPECT_STREQ(refreshed.name, "Renamed");
    EXPECT_EQ(refreshed.players, 3);
    EXPECT_EQ(refreshed.lastAddMs, kStartMs + kMinuteMs);
}

TEST(EntryStoreCaps, FullAddressGivesUpItsOldestEntry)
{
    EntryStore store;
    StoreLimits limits;
    limits.perAddress = 3;
    // Added out of port order, so the oldest is not the first in the map.
    addEntry(store, entry(kAddressA, 3, kStartMs + 2), limits);
    addEntry(store, entry(kAddressA, 1, kStartMs + 3), limits);
    addEntry(store, entry(kAddressA, 2, kStartMs + 1), limits);
    // This is the oldest entry of the whole store but belongs to another address. It would be the
    // one to go if the search for the oldest were not confined to the address being added.
    addEntry(store, entry(kAddressB, 9, kStartMs), limits);
    // A fourth port for an address capped at three. Its entries have the times +2 for port 3, +3
    // for port 1 and +1 for port 2, so port 2 has to give way.
    const AddResult result = addEntry(store, entry(kAddressA, 4, kStartMs + 4), limits);
    EXPECT_EQ(result.outcome, AddOutcome::ReplacedOldest);
    EXPECT_EQ(result.replaced, (EntryKey{kAddressA, 2}));
    EXPECT_EQ(portsOf(store, kAddressA), (std::vector<std::uint16_t>{1, 3, 4}));
    EXPECT_EQ(portsOf(store, kAddressB), (std::vector<std::uint16_t>{9}))
        << "another address keeps its entries";
    // The address holds ports 1, 3 and 4 here, exactly its cap. A known key adds no entry, so the
    // cap must not come into play.
    EXPECT_EQ(addEntry(store, entry(kAddressA, 1, kStartMs + 5), limits).outcome,
              AddOutcome::Refreshed)
        << "a refresh at the cap replaces nothing";
}

TEST(EntryStoreCaps, FullListRefusesNewcomersButNotRefreshesOrFullAddresses)
{
    EntryStore store;
    StoreLimits limits;
    limits.perAddress = 2;
    limits.total = 3;
    addEntry(store, entry(kAddressA, 1, kStartMs), limits);
    addEntry(store, entry(kAddressA, 2, kStartMs + 1), limits);
    addEntry(store, entry(kAddressB, 1, kStartMs + 2), limits);
    // Address B holds one of its two allowed entries, so its own cap is not what stops it: the
    // total of three is reached, and B has no full quota to swap an entry out of.
    EXPECT_EQ(addEntry(store, entry(kAddressB, 2, kStartMs + 3), limits).outcome,
              AddOutcome::RefusedFull);
    EXPECT_EQ(addEntry(store, entry(kAddressB, 1, kStartMs + 3), limits).outcome,
              AddOutcome::Refreshed);
    // Address A is at its own cap, so the newcomer takes the place of port 1 and the total stays
    // at three. This works only if the address cap is considered before the full list refuses.
    EXPECT_EQ(addEntry(store, entry(kAddressA, 3, kStartMs + 3), limits).outcome,
              AddOutcome::ReplacedOldest);
    EXPECT_EQ(store.entries.size(), 3u);
}

TEST(EntryStoreRemoval, DeleteTakesEveryEntryOfTheAddressAndNothingElse)
{
    EntryStore store;
    const StoreLimits limits;
    for (std::uint16_t port : {1, 2, 3})
        addEntry(store, entry(kAddressA, port, kStartMs), limits);
    addEntry(store, entry(kAddressA + 1, 1, kStartMs), limits);
    addEntry(store, entry(kAddressA - 1, 65535, kStartMs), limits);
    EXPECT_EQ(removeAddress(store, kAddressA).size(), 3u);
    EXPECT_EQ(store.entries.size(), 2u);
    EXPECT_TRUE(removeAddress(store, kAddressB).empty());
}

TEST(EntryStoreAgeing, EntryExpiresExactlyItsAgeAfterTheLastAdd)
{
    EntryStore store;
    const StoreLimits limits;
    addEntry(store, entry(kAddressA, 1, kStartMs), limits);
    addEntry(store, entry(kAddressA, 2, kStartMs + kMinuteMs), limits);
    // The next expiry is decided by the entry with the oldest add, here port 1; port 2 was added a
    // minute later.
    EXPECT_EQ(nextExpiryMs(store, limits.ageMs), kStartMs + limits.ageMs);
    EXPECT_TRUE(expireEntries(store, kStartMs + limits.ageMs - 1, limits.ageMs).empty());
    // The limit is inclusive: one millisecond earlier nothing goes, and at exactly the full age
    // the entry does. The returned keys tell the caller what was removed.
    EXPECT_EQ(expireEntries(store, kStartMs + limits.ageMs, limits.ageMs),
              (std::vector<EntryKey>{{kAddressA, 1}}));
    EXPECT_EQ(store.entries.size(), 1u);
}

TEST(EntryStoreAgeing, ThirtyFiveMinutesByDefault)
{
    EXPECT_EQ(StoreLimits{}.ageMs, 35 * kMinuteMs);
    EXPECT_EQ(StoreLimits{}.perAddress, 16u);
    EXPECT_EQ(StoreLimits{}.total, 10000u);
}

TEST(ListText, IsReadBackFieldByFieldByTheGamesParser)
{
    EntryStore store;
    const StoreLimits limits;
    // The entry with the widest fields: highest address and port, three-digit counts, and name and
    // version filled to the last usable byte. It checks that neither writer nor parser cuts
    // anything off.
    MasterEntry full = entry(0xFFFFFFFF, 65535, kStartMs, "");
    // Fills all but the last byte, so the zero left by entry() still ends the string. The parsed
    // name is accordingly 63 characters long.
    std::memset(full.name, 'n', kEntryNameSize - 1);
    full.players = 255;
    full.maxPlayers = 255;
    std::memset(full.version, '9', kEntryVersionSize - 1);
    addEntry(store, full, limits);
    addEntry(store, entry(kAddressA, 50505, kStartMs, "Friday Night Jam"), limits);
    addEntry(store, entry(kAddressB, 1, kStartMs, ""), limits);

    const std::string body = renderList(store);
    // Searching backwards from position 0 can match only at the start, so this is a "begins with"
    // test. The entry was added second yet comes first, because the text follows key order. The
    // name stands last on its line, which lets it contain spaces.
    EXPECT_EQ(body.rfind("-list-\n10.0.0.5:50505 1 4 0.900000 Friday Night Jam\n", 0), 0u) << body;
    std::vector<ServerListEntry> parsed;
    // The parser takes a whole HTTP response, so the body needs a status line and the blank line
    // in front of it.
    ASSERT_TRUE(parseServerList("HTTP/1.1 200 OK\r\n\r\n" + body, parsed));
    ASSERT_EQ(parsed.size(), 3u);
    EXPECT_STREQ(parsed[0].name, "Friday Night Jam");
    EXPECT_STREQ(parsed[1].address, "192.168.1.2:1");
    EXPECT_STREQ(parsed[1].name, "");
    EXPECT_STREQ(parsed[2].address, "255.255.255.255:65535");
    EXPECT_EQ(parsed[2].players, 255);
    EXPECT_EQ(parsed[2].maxPlayers, 255);
    EXPECT_EQ(std::string(parsed[2].name), std::string(63, 'n'));
}

TEST(ListText, EmptyListIsTheMarkerLine)
{
    EXPECT_EQ(renderList(EntryStore{}), "-list-\n");
}

// ---- the service around the store ---------------------------------------------------------

class ServiceTest : public ::testing::Test
{
  protected:
    // Both callbacks capture the fixture and append to its vectors, so a service must not outlive
    // the test object. No disk is involved: the change callback hands back a default PendingWrite.
    MasterService makeService(const StoreLimits& limits)
    {
        return MasterService(
            limits, [this](const std::string& line) { lines.push_back(line); },
            ChangeLog{[this](const EntryChange& change) {
                          changes.push_back(change);
                          return PendingWrite();
                      },
                      nullptr});
    }

    std::vector<std::string> lines;
    std::vector<EntryChange> changes;
};

TEST_F(ServiceTest, EveryChangeIsLoggedOnceAndQueuedForTheDisk)
{
    StoreLimits limits;
    // With one entry allowed per address, the second add must push out the first, which gives a
    // removal that nobody asked for.
    limits.perAddress = 1;
    MasterService service = makeService(limits);
    service.add(kAddressA, addRequest(50505, 2, "My Server"), kStartMs);
    service.add(kAddressA, addRequest(50506, 0), kStartMs + 1);
    service.removeAddress(kAddressA);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "add 10.0.0.5:50505 players=2 maxplayers=4 version=0.900000 "
                         "name=\"My Server\"",
                         "drop 10.0.0.5:50505: replaced by a newer entry of its address",
                         "add 10.0.0.5:50506 players=0 maxplayers=4 version=0.900000 name=\"Jam\"",
                         "delete 10.0.0.5:50506"}));
    // Two adds and two removals. The replaced entry's removal is at index 1, ahead of the add that
    // caused it, the same order as in the log lines.
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_EQ(changes[1].kind, EntryChange::Kind::Remove);
    EXPECT_EQ(changes[1].entry.key, (EntryKey{kAddressA, 50505}));
    EXPECT_EQ(changes[3].kind, EntryChange::Kind::Remove);
}

TEST_F(ServiceTest, ListRequestNeverShowsAnAgedEntryEvenBeforeTheSweep)
{
    StoreLimits limits;
    limits.ageMs = kMinuteMs;
    MasterService service = makeService(limits);
    service.add(kAddressA, addRequest(1, 0), kStartMs);
    service.add(kAddressA, addRequest(2, 0), kStartMs + 10);
    // Port 1 is due at 60,000 ms after the start and port 2 at 60,010. At 59,999 both are still
    // shown; one millisecond later the request itself has to drop port 1, as nothing in this test
    // runs a sweep.
    EXPECT_EQ(*service.listBody(kStartMs + kMinuteMs - 1),
              "-list-\n10.0.0.5:1 0 4 0.900000 Jam\n10.0.0.5:2 0 4 0.900000 Jam\n");
    EXPECT_EQ(*service.listBody(kStartMs + kMinuteMs), "-list-\n10.0.0.5:2 0 4 0.900000 Jam\n");
    EXPECT_EQ(lines.back(), "expire 10.0.0.5:1");
    // Moves port 2's expiry from +60,010 to +120,000. The next request, at +60,020, would find an
    // empty list without this refresh.
    service.add(kAddressA, addRequest(2, 3), kStartMs + kMinuteMs);
    EXPECT_EQ(*service.listBody(kStartMs + kMinuteMs + 20), "-list-\n10.0.0.5:2 3 4 0.900000 Jam\n")
        << "a refresh restarts the age and shows the new count";
}

TEST_F(ServiceTest, ListHandedOutStaysWholeWhileTheListChanges)
{
    MasterService service = makeService(StoreLimits{});
    service.add(kAddressA, addRequest(1, 0), kStartMs);
    // Keeps hold of the body as a reply still being sent would. The removal must lead to a new
    // text and leave this one untouched.
    const auto sent = service.listBody(kStartMs);
    service.removeAddress(kAddressA);
    EXPECT_EQ(*sent, "-list-\n10.0.0.5:1 0 4 0.900000 Jam\n");
    EXPECT_EQ(*service.listBody(kStartMs), "-list-\n");
}

TEST_F(ServiceTest, RestoreKeepsTheNewestWithinTheCapsAndDropsTheRestFromDisk)
{
    StoreLimits limits;
    limits.perAddress = 2;
    limits.total = 3;
    limits.ageMs = 10 * kMinuteMs;
    MasterService service = makeService(limits);
    // Twenty minutes after the start with an age limit of ten, so the entry stamped kStartMs is
    // already too old when it is restored.
    const std::int64_t now = kStartMs + 20 * kMinuteMs;
    // Newest first, A:1 and A:3 fill address A's cap of two and A:2 falls out. B:2 then takes the
    // third and last place, so B:3 finds the list full, and B:1 has expired. The input is
    // deliberately not sorted by age.
    service.restore({entry(kAddressA, 1, now - 1), entry(kAddressA, 2, now - 3),
                     entry(kAddressA, 3, now - 2), entry(kAddressB, 1, kStartMs),
                     entry(kAddressB, 2, now - 4), entry(kAddressB, 3, now - 5)},
                    now);
    EXPECT_EQ(*service.listBody(now), "-list-\n10.0.0.5:1 1 4 0.900000 Jam\n10.0.0.5:3 1 4 "
                                      "0.900000 Jam\n192.168.1.2:2 1 4 0.900000 Jam\n");
    // Entries that were not taken over must also be reported as removals, or they would still be
    // in the saved list at the next start. Here these are A:2, B:1 and B:3.
    std::vector<EntryKey> removed;
    for (const EntryChange& change : changes)
        if (change.kind == EntryChange::Kind::Remove)
            removed.push_back(change.entry.key);
    EXPECT_EQ(removed.size(), 3u);
}

} // namespace
} // namespace fbz
