// The login gate: who may wait for a login, when a wait is over, and how often a refusal is
// logged; first asked directly on plain connection records, then over loopback.
#include "server/login_gate.h"
#include "tests/server/server_fixture.h"

#include <regex>
#include <string>

namespace fbz::test
{
namespace
{

using std::chrono::milliseconds;
using std::chrono::seconds;

const SteadyTime kStart = SteadyTime() + std::chrono::hours(1);

// A connection as the gate sees it: where it came from, when, and whether it has logged in.
GateEntry slotFrom(std::uint32_t address, bool loggedIn, SteadyTime acceptedAt = kStart)
{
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
    const Case cases[] = {
        {"empty server", 0, 0, 0, Admission::Admit},
        {"one below the address cap", perAddress - 1, 0, 0, Admission::Admit},
        {"at the address cap", perAddress, 0, 0, Admission::AddressAtCap},
        {"logged-in players from the address do not count", perAddress - 1, 0, 200,
         Admission::Admit},
        {"one below the total cap", perAddress - 1, total - perAddress, 0, Admission::Admit},
        {"at the total cap", 0, total, 0, Admission::ServerAtCap},
        {"at both caps the address is named", perAddress, total - perAddress, 0,
         Admission::AddressAtCap},
    };
    for (const Case& c : cases) {
        const GateList slots = slotsOf(c.waitingFromA, c.waitingFromOthers, c.loggedInFromA);
        EXPECT_EQ(admitConnection(slots, loopbackHost(1)), c.expected) << c.what;
    }
    // Another address is only held back by the total.
    EXPECT_EQ(admitConnection(slotsOf(perAddress, 0, 0), loopbackHost(2)), Admission::Admit);
}

TEST(LoginGate, DeadlineRunsFromAcceptAndEndsTheServersWait)
{
    GateList slots;
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), -1) << "nobody waits: wait without end";
    slots.push_back(slotFrom(loopbackHost(1), true, kStart - std::chrono::hours(1)));
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), -1) << "a logged-in player has no deadline";
    EXPECT_FALSE(loginOverdue(slots[0], kStart));

    slots.push_back(slotFrom(loopbackHost(1), false, kStart));
    slots.push_back(slotFrom(loopbackHost(2), false, kStart - seconds(4)));
    const GateEntry older = slots[2];
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart), 6000) << "the earliest deadline counts";
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart + std::chrono::microseconds(1)), 6000)
        << "rounded up, so the wait never ends before the deadline";
    EXPECT_FALSE(loginOverdue(older, kStart + seconds(6) - milliseconds(1)));
    EXPECT_TRUE(loginOverdue(older, kStart + seconds(6)));
    EXPECT_EQ(msUntilLoginDeadline(slots, kStart + seconds(7)), 0) << "one is overdue";
    EXPECT_EQ(kLoginDeadline, seconds(10));
}

TEST(LoginGate, RefusalsAreLoggedAtMostOnceAnIntervalPerAddress)
{
    RefusalLogTimes times;
    const std::uint32_t a = loopbackHost(1);
    const std::uint32_t b = loopbackHost(2);
    EXPECT_TRUE(refusalLogDue(times, a, kStart));
    EXPECT_FALSE(refusalLogDue(times, a, kStart + milliseconds(1)));
    EXPECT_TRUE(refusalLogDue(times, b, kStart + milliseconds(2))) << "each address its own";
    EXPECT_FALSE(refusalLogDue(times, a, kStart + kRefusalLogInterval - milliseconds(1)));
    EXPECT_TRUE(refusalLogDue(times, a, kStart + kRefusalLogInterval));
    // Addresses that stopped are forgotten, so the table does not grow with a flood's
    // addresses.
    EXPECT_TRUE(refusalLogDue(times, loopbackHost(3), kStart + seconds(5)));
    EXPECT_EQ(times.size(), 1u);
}

int countMatching(const std::vector<std::string>& lines, const std::regex& pattern)
{
    int count = 0;
    for (const std::string& line : lines)
        count += std::regex_match(line, pattern) ? 1 : 0;
    return count;
}

TEST_F(ServerTest, WaitingConnectionsOverTheCapsAreClosedAtOnceWithoutAnId)
{
    startServer(64);
    auto ann = join("Ann", {}, loopbackHost(2));
    // Four addresses fill the total with their full share each; Ann, logged in, does not
    // count.
    std::vector<std::unique_ptr<TestClient>> waiting;
    for (int host = 2; host <= 5; ++host)
        for (int i = 0; i < kMaxWaitingPerAddress; ++i)
            waiting.push_back(connect(0, loopbackHost(host)));
    waitAccepted(1 + kMaxWaitingTotal);

    auto overTotal = connect(0, loopbackHost(6));
    EXPECT_TRUE(overTotal->waitClosed());
    auto overAddress = connect(0, loopbackHost(3));
    EXPECT_TRUE(overAddress->waitClosed());
    ASSERT_TRUE(log.waitForPart(LogStream::Error, "Too many connections from 127.0.0.3"));
    const std::vector<std::string> errors = log.lines(LogStream::Error);
    EXPECT_EQ(countMatching(errors, std::regex("Too many connections have not logged in yet, "
                                               "connection from 127\\.0\\.0\\.6 on socket "
                                               "[0-9]+ closed\\.")),
              1);
    EXPECT_EQ(countMatching(errors, std::regex("Too many connections from 127\\.0\\.0\\.3 "
                                               "have not logged in yet, connection on socket "
                                               "[0-9]+ closed\\.")),
              1);
    EXPECT_EQ(log.count(LogStream::Output, "Client ID " + std::to_string(2 + kMaxWaitingTotal)), 0)
        << "a refused connection takes no id";

    // One waiting connection leaves: a player from a new address fits in the room it left,
    // takes its id and chats with Ann.
    const int freedId = 2 + kMaxWaitingPerAddress;
    waiting[kMaxWaitingPerAddress]->close();
    ASSERT_TRUE(
        log.waitFor(LogStream::Output, "Client ID " + std::to_string(freedId) + " disconnected"));
    auto bob = join("Bob", {ann.get()}, loopbackHost(7));
    ASSERT_TRUE(bob->send(textFrame(0, "hi")));
    EXPECT_EQ(ann->readUntil(MessageId::TextMessage),
              textFrame(static_cast<std::uint8_t>(freedId), "hi"));
}

} // namespace
} // namespace fbz::test
