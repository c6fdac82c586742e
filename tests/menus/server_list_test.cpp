// The internet server list against a fake master server on loopback: what a player sees after
// "Update" for each kind of answer, and that one press makes one request.
#include "menu_fixture.h"

#include "menus/gui_server_list.h"
#include "menus/menu_ids.h"
#include "menus/server_list_retrieval.h"
#include "tests/support/fake_master_server.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace fbz::test
{
namespace
{

using fbz::testing::FakeMasterServer;
using fbz::testing::MasterReply;

// After the blank line and the marker, a row is address, players, limit, version and name. The
// name comes last because it may contain spaces; "2 4" is later shown as 2/4.
const char* const kTwoServers = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n-list-\n"
                                "10.0.0.7:50505 2 4 0.900000 Alpha\n"
                                "192.168.1.20:6000 0 8 0.900000 Friday Night Jam\n";

// A test sets the reply, opens the list, clicks Update and then draws frames until the outcome
// arrives. The reply must be set before the click, because the request starts there.
class ServerList : public MainMenuTest
{
  protected:
    // One fake master server for the whole suite.
    static void SetUpTestSuite() { master = new FakeMasterServer; }
    static void TearDownTestSuite()
    {
        delete master;
        master = nullptr;
    }

    // The base first, so that its TearDown, which runs after a skip too, finds the folder
    // to return to.
    void SetUp() override
    {
        MainMenuTest::SetUp();
        if (!master->listening())
            GTEST_SKIP() << master->skipReason();
    }
    // The suite's fake master server unless another host is named.
    void open(const std::string& host = {})
    {
        // Replaces the address set by the base SetUp, and comes before build so that the menu
        // starts with it. The host must fit the fixed-size array.
        std::strcpy(settings.masterServer, host.empty() ? master->host().c_str() : host.c_str());
        build(1280, 1024);
        list = menu->serverList();
        input->click(findById(menu, menu_id::kMultiplayer));
        // On failure this leaves only open, and the test itself continues.
        ASSERT_TRUE(list->isVisible());
    }
    void answerList(MasterReply reply) { master->setReply("/list2.php", std::move(reply)); }
    // Frames until the Update button is back; false after a generous time.
    bool waitForOutcome()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < deadline) {
            // A finished retrieval is taken over while the menu draws, so merely sleeping would
            // never bring the button back.
            frame();
            if (list->updateButton()->isEnabled())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    std::size_t listRequests() const
    {
        // The master server outlives single tests, so this counts requests since the suite began.
        // Callers compare it with a count taken earlier.
        std::size_t count = 0;
        for (const std::string& request : master->requests())
            count += FakeMasterServer::pathOf(request) == "/list2.php" ? 1 : 0;
        return count;
    }
    std::size_t listAnswers() const
    {
        // Counts finished answers, not requests received, so a delayed reply is missing until it
        // has been sent.
        std::size_t count = 0;
        for (const std::string& event : master->events())
            count += event == "answered /list2.php" ? 1 : 0;
        return count;
    }
    std::wstring cell(irr::u32 row, irr::u32 column)
    {
        return list->table()->getCellText(row, column);
    }
    void expectUpdateUsable()
    {
        EXPECT_TRUE(list->updateButton()->isEnabled());
        EXPECT_EQ(std::wstring(list->updateButton()->getText()), L"Update");
    }

    // Shared by the suite, including the last reply set, so a test that contacts it sets its own.
    static FakeMasterServer* master;
    // Belongs to the menu and is valid only as long as the menu is.
    GUIServerList* list = nullptr;
};

FakeMasterServer* ServerList::master = nullptr;

TEST_F(ServerList, AListWithoutServers)
{
    answerList({"HTTP/1.1 200 OK\r\n\r\n-list-\n"});
    open();
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    // A marker with no rows after it is a successful, empty answer, so the caption gives a count
    // and not an error.
    EXPECT_EQ(list->table()->getRowCount(), 0);
    EXPECT_EQ(std::wstring(list->getText()), L"0 servers found");
    expectUpdateUsable();
}

TEST_F(ServerList, TwoServersAndADoubleClickToJoin)
{
    answerList({kTwoServers});
    open();
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    ASSERT_EQ(list->table()->getRowCount(), 2);
    EXPECT_EQ(std::wstring(list->getText()), L"2 servers found");
    EXPECT_EQ(cell(0, 0), L"Alpha");
    EXPECT_EQ(cell(0, 1), L"2/4");
    EXPECT_EQ(cell(0, 2), L"0.900000");
    EXPECT_EQ(cell(0, 3), L"10.0.0.7:50505");
    EXPECT_EQ(cell(1, 0), L"Friday Night Jam");
    EXPECT_EQ(cell(1, 1), L"0/8");
    expectUpdateUsable();

    // The second row, clicked twice.
    EXPECT_EQ(list->selectedAddress(), "");
    const irr::core::recti table = list->table()->getAbsolutePosition();
    // The table's rows are as high as the skin font's letters plus 2 pixels above and below;
    // the header takes the first row.
    const irr::s32 rowHeight =
        static_cast<irr::s32>(environment->getSkin()->getFont()->getDimension(L"A").Height) + 4;
    // Skips the header and the first server, then goes to the middle of the second. With letters
    // 10 pixels high a row is 14, so the click lands 14 * 2 + 7 = 35 pixels below the table's top.
    const irr::s32 rowY = table.UpperLeftCorner.Y + rowHeight * 2 + rowHeight / 2;
    recorder.commands.clear();
    input->pressAndRelease(table.UpperLeftCorner.X + 40, rowY);
    // The first click only selects the row; joining takes another click on the row already
    // selected.
    EXPECT_TRUE(recorder.commands.empty());
    EXPECT_EQ(list->selectedAddress(), "192.168.1.20:6000");
    input->pressAndRelease(table.UpperLeftCorner.X + 40, rowY);
    EXPECT_EQ(recorder.commands, std::vector<MenuCommand>{MenuCommand::JoinListedServer});
}

TEST_F(ServerList, AnUnreachableMasterServer)
{
    // Keeps the address occupied while it lives, so it has to stay in scope until the outcome is
    // known.
    const fbz::testing::SilentMasterAddress nobody;
    if (nobody.host().empty())
        GTEST_SKIP() << "no loopback address could be held";
    open(nobody.host());
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(std::wstring(list->getText()), L"Cannot connect to masterserver");
    expectUpdateUsable();
}

TEST_F(ServerList, AReplyWithoutTheMarker)
{
    // The body lacks the marker, and that decides the caption.
    answerList({"HTTP/1.1 500 Internal Server Error\r\n\r\n<html>database down</html>"});
    open();
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(std::wstring(list->getText()), L"Could not retrieve server list");
    expectUpdateUsable();
}

TEST_F(ServerList, AConnectionThatFailsWhileReceivingLeavesTheCaption)
{
    // A whole first piece keeps the client reading; then the connection is reset.
    answerList({std::string(128, 'a'), true, /*reset=*/true});
    open();
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    // The caption is still the one from before the update, unlike the two failures above, which
    // replace it.
    EXPECT_EQ(std::wstring(list->getText()), L"Server List");
    EXPECT_EQ(list->table()->getRowCount(), 0);
    expectUpdateUsable();
}

TEST_F(ServerList, UpdateWaitsForTheResultAndASecondPressStartsNothing)
{
    // The delay of 1.5 seconds keeps the request pending while the checks below look at the
    // waiting state.
    answerList({kTwoServers, true, false, std::chrono::milliseconds(1500)});
    open();
    list->addServerRow("Old", "1", "2", "0.900000", "1.1.1.1:1");
    const std::size_t before = listRequests();
    input->click(list->updateButton());
    // Checked before any frame is drawn: the click itself must disable the button and empty the
    // table.
    EXPECT_FALSE(list->updateButton()->isEnabled());
    EXPECT_EQ(std::wstring(list->updateButton()->getText()), L"Updating...");
    EXPECT_EQ(list->table()->getRowCount(), 0) << "the old rows go at once";
    frame();
    // Pressed while the first request is still waiting; a second request would make the final
    // count before + 2.
    input->click(list->updateButton());
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(list->table()->getRowCount(), 2);
    EXPECT_EQ(listRequests(), before + 1);
}

TEST_F(ServerList, AMenuGoneBeforeTheAnswerLeavesTheRetrievalHarmless)
{
    // Half a second leaves time to destroy the menu before the answer is sent.
    answerList({kTwoServers, true, false, std::chrono::milliseconds(500)});
    open();
    const std::size_t answeredBefore = listAnswers();
    input->click(list->updateButton());
    menu->remove();
    menu->drop();
    // Tells TearDown that the menu's references are already released, so that it does not release
    // them again.
    menu = nullptr;
    // The retrieval ends on its own with its client and result slot; nothing of the menu is
    // touched (the sanitizers would say so).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (listAnswers() == answeredBefore && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The loop also ends at its deadline, so this tells a real answer from a timeout.
    EXPECT_GT(listAnswers(), answeredBefore);
    // Sending the answer does not mean that the client has read it. The pause lets the retrieval
    // finish while the test is still running, where a stray access would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

TEST(ServerListReply, OutcomeOfEachResult)
{
    const std::string listed = "HTTP/1.1 200 OK\r\n\r\n-list-\n1.2.3.4:5 1 2 0.9 A\n";
    // The number is the length received, or a code when nothing was. With a positive length the
    // text decides, by its marker; -2 means no connection, while -1 and 0 leave nothing to show.
    EXPECT_EQ(readListReply(static_cast<int>(listed.size()), listed).kind,
              ServerListOutcome::Kind::Listed);
    EXPECT_EQ(readListReply(static_cast<int>(listed.size()), listed).entries.size(), 1u);
    EXPECT_EQ(readListReply(5, "hello").kind, ServerListOutcome::Kind::NoMarker);
    EXPECT_EQ(readListReply(-2, "").kind, ServerListOutcome::Kind::NoConnection);
    EXPECT_EQ(readListReply(-1, "").kind, ServerListOutcome::Kind::NothingToShow);
    EXPECT_EQ(readListReply(0, "").kind, ServerListOutcome::Kind::NothingToShow);
}

} // namespace
} // namespace fbz::test
