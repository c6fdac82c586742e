// What keeps floods from fbzmaster's log and table: refusal lines limited per address and
// second, and the connections kept for addresses that hold none.
#include "master/connection_admission.h"
#include "master/entry_store.h"
#include "master/refusal_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fbz
{
namespace
{

constexpr std::uint32_t kAddressA = 0x0A000005; // 10.0.0.5
constexpr std::uint32_t kAddressB = 0xC0A80102; // 192.168.1.2
constexpr std::int64_t kStartMs = 1'700'000'000'000;

// The sink lambda writes to `lines`, so `lines` is declared before `refusals`: it is built first
// and destroyed last.
class RefusalLinesTest : public ::testing::Test
{
  protected:
    // All refusals of one call carry the same time, and the numbering starts again at #0 with each
    // call.
    void refuse(std::uint32_t address, int count, std::int64_t nowMs)
    {
        for (int i = 0; i < count; ++i)
            refusals.refused(addressText(address),
                             "refused " + std::to_string(address) + " #" + std::to_string(i),
                             nowMs);
    }

    std::vector<std::string> lines;
    RefusalLines refusals{[this](const std::string& line) { lines.push_back(line); }, "refusals"};
};

// Of 40 refusals the first 5 are shown and 35 counted. The window is closed at exactly kWindowMs
// after its start: a sweep one millisecond earlier writes nothing, and one at the full window
// writes the count. The later sweep must find nothing left to tell.
TEST_F(RefusalLinesTest, TheFirstFewOfASecondAreShownAndTheRestCounted)
{
    refuse(kAddressA, 40, kStartMs);
    ASSERT_EQ(lines.size(), RefusalLines::kShownPerSecond);
    EXPECT_EQ(lines.front(), "refused " + std::to_string(kAddressA) + " #0");
    refusals.sweep(kStartMs + RefusalLines::kWindowMs - 1);
    EXPECT_EQ(lines.size(), RefusalLines::kShownPerSecond) << "the second is not over yet";
    refusals.sweep(kStartMs + RefusalLines::kWindowMs);
    ASSERT_EQ(lines.size(), RefusalLines::kShownPerSecond + 1);
    EXPECT_EQ(lines.back(), "10.0.0.5: 35 more refusals in one second");
    refusals.sweep(kStartMs + 5 * RefusalLines::kWindowMs);
    EXPECT_EQ(lines.size(), RefusalLines::kShownPerSecond + 1) << "a count is told once";
}

// No sweep runs here. The refusal at 1500 ms itself closes the old window, so the count of the
// last second (8 - 5 = 3) comes out before the new line and the log stays in order of time.
TEST_F(RefusalLinesTest, ANewSecondTellsTheLastCountAndShowsLinesAgain)
{
    refuse(kAddressA, 8, kStartMs);
    refuse(kAddressA, 1, kStartMs + 1500);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "refused " + std::to_string(kAddressA) + " #0",
                         "refused " + std::to_string(kAddressA) + " #1",
                         "refused " + std::to_string(kAddressA) + " #2",
                         "refused " + std::to_string(kAddressA) + " #3",
                         "refused " + std::to_string(kAddressA) + " #4",
                         "10.0.0.5: 3 more refusals in one second",
                         "refused " + std::to_string(kAddressA) + " #0",
                     }));
}

// The first address gives 5 lines and a count of 20 - 5 = 15. The second stays under the limit
// with 2 lines and so gets no count line, which makes 5 + 2 + 1 lines in the end.
TEST_F(RefusalLinesTest, AddressesAreLimitedEachOnItsOwn)
{
    refuse(kAddressA, 20, kStartMs);
    refuse(kAddressB, 2, kStartMs + 10);
    EXPECT_EQ(lines.size(), RefusalLines::kShownPerSecond + 2)
        << "a flood of one address hides nothing of another";
    refusals.sweep(kStartMs + 2 * RefusalLines::kWindowMs);
    EXPECT_EQ(lines.back(), "10.0.0.5: 15 more refusals in one second");
    EXPECT_EQ(lines.size(), RefusalLines::kShownPerSecond + 3);
}

// The asking address is kAddressA in each case; `held` of 0 makes it a newcomer.
struct AdmissionCase {
    const char* what;
    // Connections open before the new one: of the asking address and of others.
    std::size_t held;
    std::size_t others;
    Admission expected;
};

// With 40 places and 4 reserved, an address that already holds a connection may use only the first
// 36. A holder with 3 + 32 = 35 open still gets in, while one with 1 + 35 = 36 does not. A
// newcomer may go on to the 40th place. The cap of 8 per address applies even when the table is
// nearly empty.
TEST(ConnectionAdmission, KeepsTheLastConnectionsForAddressesThatHoldNone)
{
    const AdmissionLimits limits{40, 8, reservedConnections(40)};
    ASSERT_EQ(limits.reserved, 4u);
    const AdmissionCase cases[] = {
        {"an empty table", 0, 0, Admission::Accepted},
        {"an address below its cap", 7, 0, Admission::Accepted},
        {"an address at its cap", 8, 0, Admission::AddressFull},
        {"a holder while unreserved places are left", 3, 32, Admission::Accepted},
        {"a holder when only the reserve is left", 1, 35, Admission::OnlyReservedLeft},
        {"a newcomer when only the reserve is left", 0, 36, Admission::Accepted},
        {"a newcomer on the last place", 0, 39, Admission::Accepted},
        {"a newcomer on a full table", 0, 40, Admission::TableFull},
    };
    for (const AdmissionCase& c : cases) {
        SCOPED_TRACE(c.what);
        ConnectionAdmission admission(limits);
        for (std::size_t i = 0; i < c.held; ++i)
            admission.opened(kAddressA);
        // The others are spread over five addresses, so even 40 of them make only 8 each and none
        // goes beyond the cap.
        for (std::size_t i = 0; i < c.others; ++i)
            admission.opened(kAddressB + static_cast<std::uint32_t>(i % 5));
        // check() is asked before the new connection is opened, so the counts are those without
        // it.
        EXPECT_EQ(admission.check(kAddressA), c.expected);
    }
}

// The limits are 4 places, 2 per address and 1 reserved. Two open connections fill the address,
// and one close is enough for it to be accepted again.
TEST(ConnectionAdmission, ClosedConnectionsMakeRoomAgain)
{
    ConnectionAdmission admission({4, 2, 1});
    admission.opened(kAddressA);
    admission.opened(kAddressA);
    EXPECT_EQ(admission.check(kAddressA), Admission::AddressFull);
    admission.closed(kAddressA);
    EXPECT_EQ(admission.check(kAddressA), Admission::Accepted);
    admission.closed(kAddressA);
    admission.closed(kAddressA); // a close the table never saw changes nothing
    EXPECT_EQ(admission.open(), 0u);
}

// A tenth of 5 or of 1 is less than one whole place, so the reserve is raised to 1. In a table of
// one place the reserve is then the whole table.
TEST(ConnectionAdmission, ReserveIsATenthOfTheTableAndNeverNone)
{
    EXPECT_EQ(reservedConnections(1000), 100u);
    EXPECT_EQ(reservedConnections(40), 4u);
    EXPECT_EQ(reservedConnections(5), 1u);
    EXPECT_EQ(reservedConnections(1), 1u);
}

} // namespace
} // namespace fbz
