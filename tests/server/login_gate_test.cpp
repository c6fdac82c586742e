// The login gate: who may wait for a login and when a wait is over; first asked directly on
// plain connection records, then over loopback.
#include "server/login_gate.h"
#include "tests/server/server_fixture.h"

#include <algorithm>
#include <regex>
#include <string>

namespace fbz::test
{
namespace
{

using std::chrono::milliseconds;
using std::chrono::seconds;

// A fixed time for tests that do no waiting. The hour leaves room below it: the deadline test
// subtracts up to an hour and lands exactly on the clock's zero.
const SteadyTime kStart = SteadyTime() + std::chrono::hours(1);

// A connection as the gate sees it: where it came from, when, and whether it has logged in.
GateEntry slotFrom(std::uint32_t address, bool loggedIn, SteadyTime acceptedAt = kStart)
{
    // The record's order is address, accept time, login flag, while the parameters put the flag
    // second so that the time can have a default.
    return {address, acceptedAt, loggedIn};
}

GateList slotsOf(int waitingFromA, int waitingFromOthers, int loggedInFromA)
{
    GateList slots;
    for (int i = 0; i < loggedInFromA; ++i)
        slots.push_back(slotFrom(loopbackHost(1), true));
    for (int i = 0; i < waitingFromA; ++i)
        slots.push_back(slotFrom(loopbackHost(1), false));
    for (int i = 0; i < waitingFromOthers; ++i)
        slots.push_back(slotFrom(loopbackHost(10 + i % 20), false));
    return slots;
}

TEST(LoginGate, AdmissionCountsOnlyConnectionsWaitingForTheirLogin)
{
    struct Case {
        const char* what;
        int waitingFromA;
        int waitingFromOthers;
        int loggedInFromA;
        Admission expected;
    };
    const int perAddress = kMaxWaitingPerAddress;
    const int total = kMaxWaitingTotal;
    // The address cap is tested before the total: at both caps the answer is AddressAtCap, so an
    // address that has used up its share cannot push out somebody else's connection. The counts
    // are those before the newcomer, who is not in the list.
    const Case cases[] = {
        {"empty server", 0, 0, 0, Admission::Admit},
        {"one below the address cap", perAddress - 1, 0, 0, Admission::Admit},
        {"at the address cap", perAddress, 0, 0, Admission::AddressAtCap},
        {"logged-in players from the address do not count", perAddress - 1, 0, 200,
         Admission::Admit},
        {"one below the total cap", perAddress - 1, total - perAddress, 0, Admission::Admit},
        {"at the total cap another one gives way", 0, total, 0, Admission::MakeRoom},
        {"at both caps the address is named", perAddress, total - perAddress, 0,
         Admission::AddressAtCap},
    };
    for (const Case& c : cases) {
        const GateList slots = slotsOf(c.waitingFromA, c.waitingFromOthers, c.loggedInFromA);
        EXPECT_EQ(admitConnection(slots, loopbackHost(1)).admission, c.expected) << c.what;
    }
    // Another address is not held back by A's share.
    EXPECT_EQ(admitConnection(slotsOf(perAddress, 0, 0), loopbackHost(2)).admission,
              Admission::Admit);
}

// Waiting connections from `hosts` (127.0.0.x, one entry per connection), accepted a
// millisecond apart in list order.
GateList waitingFrom(const std::vector<int>& hosts)
{
    GateList slots;
    // List order and age agree here, so a lower index means an older connection, and the expected
    // indexes below can be read as ages.
    for (std::size_t i = 0; i < hosts.size(); ++i)
        slots.push_back(
            slotFrom(loopbackHost(hosts[i]), false, kStart + milliseconds(static_cast<long>(i))));
    return slots;
}

TEST(LoginGate, WhenEveryPlaceIsTakenTheBusiestAddressGivesWay)
{
    struct Case {
        const char* what;
        std::vector<int> hosts; // the waiting connections, oldest first
        int newcomer;
        std::size_t givesWay;
    };
    // Four blocks, one per address, each as long as the address cap. The MakeRoom answers expected
    // below need these blocks to add up to the total cap.
    std::vector<int> fourFull;
    for (int host = 2; host <= 5; ++host)
        fourFull.insert(fourFull.end(), kMaxWaitingPerAddress, host);
    std::vector<int> thirtyTwoAddresses;
    for (int host = 10; host < 10 + kMaxWaitingTotal; ++host)
        thirtyTwoAddresses.push_back(host);
    // Twenty-five addresses hold one each, the newest seven come from 127.0.0.7.
    std::vector<int> oneBusy(thirtyTwoAddresses.begin(), thirtyTwoAddresses.begin() + 25);
    // Address 7 holds indexes 25 to 31. With 7 places against one each it is the busiest, and its
    // own oldest connection is number 25, although 25 older ones stand before it.
    oneBusy.insert(oneBusy.end(), 7, 7);
    std::vector<int> tiedBusy = fourFull;
    // Moves the block of address 2 to the end, so the list begins with address 3. Choosing the
    // lowest address among the tied ones would now give the first index of the last block instead
    // of 0.
    std::rotate(tiedBusy.begin(), tiedBusy.begin() + kMaxWaitingPerAddress, tiedBusy.end());

    const std::vector<Case> cases = {
        {"four full addresses: the oldest of the first", fourFull, 6, 0},
        {"ties go to the address with the oldest connection", tiedBusy, 6, 0},
        {"one each from 32 addresses: the oldest of all", thirtyTwoAddresses, 6, 0},
        {"the newcomer's own address may give way", thirtyTwoAddresses, 10, 0},
        {"the busiest address, though its connections are the newest", oneBusy, 6, 25},
    };
    for (const Case& c : cases) {
        const AdmissionDecision decision =
            admitConnection(waitingFrom(c.hosts), loopbackHost(c.newcomer));
        EXPECT_EQ(decision.admission, Admission::MakeRoom) << c.what;
        EXPECT_EQ(decision.givesWay, c.givesWay) << c.what;
    }
    // Logged-in players hold no place and never give way.
    GateList withPlayers = waitingFrom(thirtyTwoAddresses);
    // Three players from address 6, older than all the waiting ones. Were they counted, address 6
    // would be the busiest and index 0 would be named. The answer is an index into the whole list,
    // so the oldest waiting connection has moved from 0 to 3.
    withPlayers.insert(withPlayers.begin(), 3,
                       slotFrom(loopbackHost(6), true, kStart - seconds(9)));
    const AdmissionDecision decision = admitConnection(withPlayers, loopbackHost(6));
    EXPECT_EQ(decision.admission, Admission::MakeRoom);
    EXPECT_EQ(decision.givesWay, 3u);
}

TEST(LoginGate, DeadlineRunsFromAcceptAndEndsTheServersWait)
{
    GateList slots;
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), -1) << "nobody waits: wait without end";
    slots.push_back(slotFrom(loopbackHost(1), true, kStart - std::chrono::hours(1)));
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), -1) << "a logged-in player has no deadline";
    EXPECT_FALSE(loginOverdue(slots[0], kStart));

    slots.push_back(slotFrom(loopbackHost(1), false, kStart));
    // Accepted four seconds earlier, this one has 10 - 4 = 6 seconds left, while the one before it
    // still has all ten. It comes later in the list, so the search cannot stop at the first
    // waiting connection.
    slots.push_back(slotFrom(loopbackHost(2), false, kStart - seconds(4)));
    const GateEntry older = slots[2];
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), 6000) << "the earliest deadline counts";
    // 5999.999 milliseconds remain. Cut down to 5999, the wait would end just before the deadline
    // and find nobody overdue.
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart + std::chrono::microseconds(1)), 6000)
        << "rounded up, so the wait never ends before the deadline";
    // The deadline itself already counts as overdue, so a wait that ends exactly on time finds the
    // connection it was meant for.
    EXPECT_FALSE(loginOverdue(older, kStart + seconds(6) - milliseconds(1)));
    EXPECT_TRUE(loginOverdue(older, kStart + seconds(6)));
    // Eleven seconds after its accept the connection is one second late. The result stops at 0,
    // since a negative number would be confused with the -1 that means waiting without end.
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart + seconds(7)), 0) << "one is overdue";
    EXPECT_EQ(kLoginDeadline, seconds(10));
}

// A line counts only when the pattern covers all of it. The patterns therefore spell out the whole
// message, with the dots escaped and only the socket number left open.
int countMatching(const std::vector<std::string>& lines, const std::regex& pattern)
{
    int count = 0;
    for (const std::string& line : lines)
        count += std::regex_match(line, pattern) ? 1 : 0;
    return count;
}

TEST_F(ServerTest, AFullGateRefusesAnAddressAtItsCapAndMakesRoomForOthers)
{
    startServer(64);
    auto ann = join("Ann", {}, loopbackHost(2));
    // Four addresses fill the total with their full share each; Ann, logged in, does not
    // count.
    std::vector<std::unique_ptr<TestClient>> waiting;
    for (int host = 2; host <= 5; ++host)
        for (int i = 0; i < kMaxWaitingPerAddress; ++i)
            waiting.push_back(connect(0, loopbackHost(host)));
    // The gate has to be full before Bob arrives. Without this wait he could be admitted while
    // places are still free, and nobody would have to give way.
    waitAccepted(1 + kMaxWaitingTotal);

    // A player from a fifth address gets in: the oldest waiting connection gives way.
    auto bob = join("Bob", {ann.get()}, loopbackHost(6));
    // The four addresses are tied at their full share, so the oldest connection decides, as in the
    // direct test of the ties above.
    EXPECT_TRUE(waiting[0]->waitClosed());
    // An address at its own cap is refused at once, without an id.
    auto overAddress = connect(0, loopbackHost(3));
    EXPECT_TRUE(overAddress->waitClosed());
    // Waiting for the message before copying the log keeps the counts below from being taken too
    // early.
    ASSERT_TRUE(log.waitForPart(LogStream::Error, "Too many connections from 127.0.0.3"));
    const std::vector<std::string> errors = log.lines(LogStream::Error);
    EXPECT_EQ(countMatching(errors, std::regex("Too many connections have not logged in yet, "
                                               "connection from 127\\.0\\.0\\.2 on socket "
                                               "[0-9]+ closed\\.")),
              1);
    EXPECT_EQ(countMatching(errors, std::regex("Too many connections from 127\\.0\\.0\\.3 "
                                               "have not logged in yet, connection on socket "
                                               "[0-9]+ closed\\.")),
              1);
    EXPECT_EQ(log.count(LogStream::Output, "Client ID " + std::to_string(3 + kMaxWaitingTotal)), 0)
        << "a refused connection takes no id";
    ASSERT_TRUE(bob->send(textFrame(0, "hi")));
    // Bob wrote 0 as the sender and Ann reads 2: the server puts in the sender's id. It also shows
    // that both players are still served after the refusals.
    EXPECT_EQ(ann->readUntil(MessageId::TextMessage), textFrame(2, "hi"));
}

} // namespace
} // namespace fbz::test
