// The lobby window on the null driver: its layout, the players table and its marks, the
// instrument choice of a lobby song, and the commands its controls post.
#include "menus/game_lobby.h"
#include "menus/lobby_layout.h"
#include "menus/menu_command.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cwchar>
#include <string>
#include <vector>

namespace fbz
{
namespace
{

using irr::core::recti;

constexpr irr::s32 kWidth = 800;
constexpr irr::s32 kHeight = 600;

// Stands where the main menu stands: the lobby's parent, recording the commands that climb.
class CommandSink : public irr::gui::IGUIElement
{
  public:
    CommandSink(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                      recti(0, 0, kWidth, kHeight))
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        MenuCommand command;
        if (!readMenuCommand(event, command))
            return false;
        received.push_back(command);
        return true;
    }
    std::vector<MenuCommand> received;
};

class Lobby : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(kWidth, kHeight));
        ASSERT_NE(device, nullptr);
        environment = device->getGUIEnvironment();
        sink = new CommandSink(environment, environment->getRootGUIElement());
        lobby = new GameLobby(environment, sink);
        table = lobby->playersTable();
    }
    void TearDown() override
    {
        lobby->drop();
        sink->drop();
        device->drop();
    }

    std::wstring cell(irr::u32 row, irr::u32 column) const
    {
        return table->getCellText(row, column);
    }
    // The table keeps column captions and cell colours to itself; its attributes show them.
    std::string tableAttribute(const std::string& name) const
    {
        irr::io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
        table->serializeAttributes(attributes);
        const std::string value = attributes->getAttributeAsString(name.c_str()).c_str();
        attributes->drop();
        return value;
    }
    irr::video::SColor cellColor(irr::u32 row, irr::u32 column) const
    {
        const irr::video::SColor green = kMarkYesColor;
        const irr::video::SColor red = kMarkNoColor;
        const std::string value =
            tableAttribute("Row" + std::to_string(row) + "cell" + std::to_string(column) + "color");
        for (const irr::video::SColor& color : {green, red}) {
            if (value == std::to_string(color.getRed()) + ", " + std::to_string(color.getGreen()) +
                             ", " + std::to_string(color.getBlue()) + ", " +
                             std::to_string(color.getAlpha()))
                return color;
        }
        return irr::video::SColor(0);
    }
    std::vector<std::wstring> column(irr::u32 index) const
    {
        std::vector<std::wstring> texts;
        for (irr::s32 row = 0; row < table->getRowCount(); ++row)
            texts.push_back(cell(static_cast<irr::u32>(row), index));
        return texts;
    }
    std::vector<std::wstring> instrumentItems() const
    {
        std::vector<std::wstring> items;
        for (irr::u32 i = 0; i < lobby->instrumentBox()->getItemCount(); ++i)
            items.push_back(lobby->instrumentBox()->getItem(i));
        return items;
    }
    void joinThree()
    {
        lobby->addPlayerRow(7, L"Ann");
        lobby->addPlayerRow(3, L"Bob");
        lobby->addPlayerRow(4000000000u, L"Cid");
    }
    irr::gui::IGUIElement* byId(irr::s32 id) const { return lobby->getElementFromId(id, true); }
    bool click(irr::s32 id) { return guiEvent(irr::gui::EGET_BUTTON_CLICKED, byId(id)); }
    bool guiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller)
    {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        event.GUIEvent.Element = nullptr;
        return lobby->OnEvent(event);
    }

    irr::IrrlichtDevice* device = nullptr;
    irr::gui::IGUIEnvironment* environment = nullptr;
    CommandSink* sink = nullptr;
    GameLobby* lobby = nullptr;
    irr::gui::IGUITable* table = nullptr;
};

TEST_F(Lobby, StartsHiddenOverTheWholeScreenWithItsControlsWhereTheyBelong)
{
    EXPECT_FALSE(lobby->isVisible());
    EXPECT_EQ(lobby->getRelativePosition(), recti(0, 0, kWidth, kHeight));
    EXPECT_STREQ(lobby->getText(), L"Game Lobby");
    // A = 480, B = 640, C = 360, P = 305.
    EXPECT_EQ(table->getRelativePosition(), recti(10, 30, 475, 355));
    EXPECT_EQ(lobby->chatLog()->getRelativePosition(), recti(10, 365, 475, 570));
    EXPECT_EQ(lobby->chatInput()->getRelativePosition(), recti(10, 570, 475, 590));
    EXPECT_EQ(lobby->chatInput()->getMax(), 499u);
    EXPECT_EQ(byId(kLobbyStartButtonId)->getRelativePosition(), recti(485, 540, 790, 560));
    EXPECT_EQ(byId(kLobbyReadyButtonId)->getRelativePosition(), recti(485, 570, 635, 590));
    EXPECT_EQ(byId(kLobbyQuitButtonId)->getRelativePosition(), recti(645, 570, 790, 590));
    EXPECT_EQ(byId(kLobbySelectSongButtonId)->getRelativePosition(), recti(10, 110, 295, 130));
    EXPECT_EQ(lobby->modeBox()->getRelativePosition(), recti(55, 10, 295, 30));
    EXPECT_EQ(lobby->instrumentBox()->getRelativePosition(), recti(85, 75, 295, 95));

    ASSERT_EQ(table->getColumnCount(), 5);
    irr::u32 widths = 0;
    for (irr::u32 i = 0; i < kPlayerColumnCount; ++i) {
        const wchar_t* caption = kPlayerColumnCaptions[i];
        EXPECT_EQ(tableAttribute("Column" + std::to_string(i) + "name"),
                  std::string(caption, caption + std::wcslen(caption)));
        widths += table->getColumnWidth(i);
    }
    EXPECT_GE(table->getColumnWidth(kNameColumn), 150u) << "room for a 20-letter name";
    EXPECT_LE(widths, static_cast<irr::u32>(table->getRelativePosition().getWidth()));
    EXPECT_EQ(table->getRowCount(), 0);

    EXPECT_STREQ(lobby->leaderNameText()->getText(), L"-");
    EXPECT_STREQ(lobby->songNameText()->getText(), L"-");
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"-");
    EXPECT_FALSE(lobby->modeBox()->isEnabled());
    EXPECT_EQ(lobby->modeBox()->getItemCount(), 2u);
    EXPECT_STREQ(lobby->modeBox()->getItem(1), L"Cooperative");
    EXPECT_FALSE(lobby->instrumentBox()->isEnabled());
    EXPECT_EQ(lobby->instrumentBox()->getItemCount(), 0u);
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    EXPECT_FALSE(lobby->localIsLeader);
}

TEST_F(Lobby, RowsKeepTheJoinOrderAndALeaverDisappears)
{
    joinThree();
    EXPECT_EQ(column(kIdColumn), (std::vector<std::wstring>{L"7", L"3", L"4000000000"}));
    EXPECT_EQ(column(kNameColumn), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid"}));
    EXPECT_EQ(column(kInstrumentColumn), (std::vector<std::wstring>{L"", L"", L""}));
    lobby->removePlayerRow(3);
    lobby->removePlayerRow(99); // no such row
    EXPECT_EQ(column(kNameColumn), (std::vector<std::wstring>{L"Ann", L"Cid"}));
    lobby->leaderNameText()->setText(L"Ann");
    EXPECT_STREQ(lobby->leaderNameText()->getText(), L"Ann");
}

TEST_F(Lobby, InstrumentCellsTakeOnlyKnownInstruments)
{
    joinThree();
    lobby->setPlayerInstrument(3, 1);
    lobby->setPlayerInstrument(7, 2);
    lobby->setPlayerInstrument(4000000000u, 3);  // no such instrument
    lobby->setPlayerInstrument(4000000000u, -1); // neither
    lobby->setPlayerInstrument(5, 0);            // no such row
    EXPECT_EQ(column(kInstrumentColumn), (std::vector<std::wstring>{L"Drums", L"Bass", L""}));
    EXPECT_FALSE(lobby->hasDuplicateInstruments());
    lobby->setAllInstruments(0);
    EXPECT_EQ(column(kInstrumentColumn),
              (std::vector<std::wstring>{L"Guitar", L"Guitar", L"Guitar"}));
    EXPECT_TRUE(lobby->hasDuplicateInstruments());
    lobby->setPlayerInstrument(7, 1);
    lobby->setPlayerInstrument(3, 2);
    EXPECT_FALSE(lobby->hasDuplicateInstruments());
    lobby->setAllInstruments(9);
    EXPECT_EQ(column(kInstrumentColumn), (std::vector<std::wstring>{L"Bass", L"Drums", L"Guitar"}));
}

TEST_F(Lobby, ReadyIsRefusedWithoutTheLobbySong)
{
    joinThree();
    lobby->setFilecheck(7, false);
    EXPECT_FALSE(lobby->setPlayerReady(7, true));
    EXPECT_EQ(std::wstring(lobby->chatLog()->getText()),
              L"\nCannot go ready. The song selected by the lobby leader was not found in your "
              L"song database.");
    EXPECT_EQ(cell(0, kReadyColumn), L"");
    EXPECT_FALSE(lobby->setPlayerReady(3, true));  // no file check yet
    EXPECT_FALSE(lobby->setPlayerReady(12, true)); // no such row
    lobby->clearReadyMarks();
    EXPECT_EQ(cell(0, kReadyColumn), L"-");
    EXPECT_EQ(cellColor(0, kReadyColumn), kMarkNoColor);
    EXPECT_EQ(cell(0, kFilecheckColumn), L"-");
    EXPECT_EQ(cellColor(0, kFilecheckColumn), kMarkNoColor);
}

TEST_F(Lobby, TheStartRuleEnablesStartOnlyWhenEveryoneIsReady)
{
    // What the match logic does after every ready change: Start for a leader when all are ready.
    const auto applyStartRule = [this] {
        lobby->startButton()->setEnabled(lobby->localIsLeader && lobby->allReady());
    };
    EXPECT_TRUE(lobby->allReady()); // an empty table
    lobby->localIsLeader = true;
    lobby->clearReadyMarks();
    EXPECT_TRUE(lobby->startButton()->isEnabled()) << "a leader alone may start";

    joinThree();
    for (std::uint32_t id : {7u, 3u, 4000000000u})
        lobby->setFilecheck(id, true);
    lobby->clearReadyMarks();
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    EXPECT_TRUE(lobby->setPlayerReady(7, true));
    EXPECT_TRUE(lobby->setPlayerReady(3, true));
    applyStartRule();
    EXPECT_FALSE(lobby->allReady());
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    EXPECT_TRUE(lobby->setPlayerReady(4000000000u, true));
    EXPECT_EQ(cell(2, kReadyColumn), L"X");
    EXPECT_EQ(cellColor(2, kReadyColumn), kMarkYesColor);
    applyStartRule();
    EXPECT_TRUE(lobby->startButton()->isEnabled());

    EXPECT_TRUE(lobby->setPlayerReady(3, false)); // going unready disables Start at once
    EXPECT_FALSE(lobby->startButton()->isEnabled());
    EXPECT_EQ(cell(1, kReadyColumn), L"-");
    lobby->removePlayerRow(3); // the one not ready leaves
    applyStartRule();
    EXPECT_TRUE(lobby->startButton()->isEnabled());

    lobby->localIsLeader = false;
    applyStartRule();
    EXPECT_FALSE(lobby->startButton()->isEnabled());
}

TEST_F(Lobby, SongInstrumentsFollowTheChartModeAndLeadership)
{
    bool guitarAndBass[2][4] = {{true, true, true, true}, {false, true, false, true}};
    const struct {
        const char* name;
        bool leader;
        irr::s32 mode;
        std::int32_t difficulty;
        std::vector<std::wstring> items;
        bool enabled;
    } cases[] = {
        {"leader, both, competitive", true, 0, 1, {L"Guitar", L"Bass"}, true},
        {"leader, guitar only", true, 0, 2, {L"Guitar"}, true},
        {"player, both, competitive", false, 0, 3, {L"Guitar", L"Bass"}, false},
        {"player, both, cooperative", false, 1, 3, {L"Guitar", L"Bass"}, true},
        {"player, guitar only, cooperative", false, 1, 0, {L"Guitar"}, false},
        {"player, no such difficulty", false, 1, 4, {}, false},
        {"leader, negative difficulty", true, 1, -1, {}, true},
    };
    joinThree();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lobby->setAllInstruments(2);
        lobby->localIsLeader = c.leader;
        lobby->modeBox()->setSelected(c.mode);
        lobby->setSongInstruments(c.difficulty, guitarAndBass);
        EXPECT_EQ(instrumentItems(), c.items);
        EXPECT_EQ(lobby->instrumentBox()->isEnabled(), c.enabled);
        const std::wstring expected = c.items.empty() ? L"Drums" : c.items.front();
        EXPECT_EQ(column(kInstrumentColumn),
                  (std::vector<std::wstring>{expected, expected, expected}));
    }
}

TEST_F(Lobby, SelectedInstrumentReadsTheChosenItem)
{
    bool both[2][4] = {{true, true, true, true}, {true, true, true, true}};
    EXPECT_EQ(lobby->selectedInstrument(), -1);
    lobby->setSongInstruments(0, both);
    lobby->instrumentBox()->setSelected(1);
    EXPECT_EQ(lobby->selectedInstrument(), 1);
    lobby->instrumentBox()->setSelected(0);
    EXPECT_EQ(lobby->selectedInstrument(), 0);
    lobby->instrumentBox()->setSelected(-1);
    EXPECT_EQ(lobby->selectedInstrument(), -1);
}

TEST_F(Lobby, ShowsTheLobbySongAndItsDifficulty)
{
    lobby->showLobbySong(L"Night Drive", 3);
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Night Drive");
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"Hard");
    lobby->showLobbySong(L"Dawn", 7);
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Dawn");
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"Hard");
    lobby->showLobbySong(L"Dawn", 0);
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"Very Easy");
}

TEST_F(Lobby, ControlsPostTheirCommands)
{
    const struct {
        irr::gui::EGUI_EVENT_TYPE type;
        irr::s32 id;
        MenuCommand command;
    } cases[] = {
        {irr::gui::EGET_BUTTON_CLICKED, kLobbyReadyButtonId, MenuCommand::ToggleReady},
        {irr::gui::EGET_BUTTON_CLICKED, kLobbySelectSongButtonId, MenuCommand::ShowSongChooser},
        {irr::gui::EGET_BUTTON_CLICKED, kLobbyStartButtonId, MenuCommand::StartMatch},
        {irr::gui::EGET_EDITBOX_ENTER, kLobbyChatInputId, MenuCommand::SendChat},
        {irr::gui::EGET_COMBO_BOX_CHANGED, kLobbyInstrumentBoxId, MenuCommand::InstrumentChanged},
        {irr::gui::EGET_COMBO_BOX_CHANGED, kLobbyModeBoxId, MenuCommand::ModeChanged},
    };
    for (const auto& c : cases) {
        sink->received.clear();
        EXPECT_TRUE(guiEvent(c.type, byId(c.id))) << c.id;
        EXPECT_EQ(sink->received, std::vector<MenuCommand>{c.command}) << c.id;
    }
    // Enter in the chat log is no chat command.
    sink->received.clear();
    EXPECT_FALSE(guiEvent(irr::gui::EGET_EDITBOX_ENTER, lobby->chatLog()));
    EXPECT_TRUE(sink->received.empty());
}

TEST_F(Lobby, QuitEmptiesTableLogAndInputBeforeLeaving)
{
    joinThree();
    lobby->addChatLine(L"%ls: %ls", {L"Ann", L"see you"});
    lobby->chatInput()->setText(L"half typed");
    lobby->showLobbySong(L"Night Drive", 2);
    EXPECT_TRUE(click(kLobbyQuitButtonId));
    EXPECT_EQ(sink->received, std::vector<MenuCommand>{MenuCommand::LeaveLobby});
    EXPECT_EQ(table->getRowCount(), 0);
    EXPECT_STREQ(lobby->chatLog()->getText(), L"");
    EXPECT_STREQ(lobby->chatInput()->getText(), L"");
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Night Drive"); // kept between lobbies
}

TEST_F(Lobby, AClickOnTheWindowFocusesIt)
{
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    event.MouseInput = {};
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    event.MouseInput.X = 700;
    event.MouseInput.Y = 400;
    EXPECT_TRUE(lobby->OnEvent(event));
    EXPECT_EQ(environment->getFocus(), lobby);
    event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    EXPECT_FALSE(lobby->OnEvent(event)); // handed to the parent, which takes no mouse events
}

} // namespace
} // namespace fbz
