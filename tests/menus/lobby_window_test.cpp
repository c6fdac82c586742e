// The lobby window on the null driver: its layout, how it shows a lobby (the players table and
// its marks, the mode, the leader, the song and its instrument box), and the commands its
// controls post.
#include "menus/game_lobby.h"
#include "menus/lobby_layout.h"
#include "menus/lobby_view.h"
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
    // Unlike a bare top element, this sink takes a parent, so that the lobby hangs in the
    // environment's real element tree.
    CommandSink(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
        : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, -1,
                      recti(0, 0, kWidth, kHeight))
    {
    }
    bool OnEvent(const irr::SEvent& event) override
    {
        MenuCommand command;
        // Anything that is no menu command is refused. Mouse events the lobby passes up therefore
        // come back as not handled.
        if (!readMenuCommand(event, command))
            return false;
        received.push_back(command);
        return true;
    }
    std::vector<MenuCommand> received;
};

// Builds a lobby under the sink on a device without graphics. Tests fill a LobbyView, hand it to
// show() and read the controls back; for the other direction they send GUI events to the lobby and
// look at what the sink received.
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
        // The lobby owns the table. The pointer is kept only for reading and is not dropped here.
        table = lobby->playersTable();
    }
    void TearDown() override
    {
        // Elements go before the device, since they use its environment. The lobby was created
        // with new, so the fixture's reference has to be given up besides the one its parent
        // holds.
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
        // A create function in Irrlicht hands over a reference, so the attributes are dropped
        // below once the value has been copied into a string of its own.
        irr::io::IAttributes* attributes = device->getFileSystem()->createEmptyAttributes();
        table->serializeAttributes(attributes);
        const std::string value = attributes->getAttributeAsString(name.c_str()).c_str();
        attributes->drop();
        return value;
    }
    // Finds the colour by comparing the serialized text with the two mark colours, written as red,
    // green, blue and alpha separated by commas.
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
        // Neither mark matched. This fully transparent black differs from both expected colours,
        // so the comparison in the test fails and does not pass by chance.
        return irr::video::SColor(0);
    }
    std::vector<std::wstring> column(irr::u32 index) const
    {
        std::vector<std::wstring> texts;
        // The row count is signed while the cell lookup takes an unsigned row, hence the cast. An
        // empty table gives an empty list.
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
    static LobbyView threePlayers()
    {
        LobbyView view;
        // Each row holds the id, name, instrument, ready mark and file check mark. The rows differ
        // in their marks, so mixed-up columns or rows would show, and the last id is too large for
        // a signed 32-bit number.
        view.rows = {{7, L"Ann", 0, true, true},
                     {3, L"Bob", 1, false, true},
                     {4000000000u, L"Cid", -1, false, false}};
        return view;
    }
    // True searches the children of children as well, so a control is found even if it is nested.
    irr::gui::IGUIElement* byId(irr::s32 id) const { return lobby->getElementFromId(id, true); }
    bool click(irr::s32 id) { return guiEvent(irr::gui::EGET_BUTTON_CLICKED, byId(id)); }
    // Hands an event straight to the lobby as if the control had raised it. The lobby can tell the
    // controls apart only by the caller and the event type.
    bool guiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::gui::IGUIElement* caller)
    {
        irr::SEvent event;
        event.EventType = irr::EET_GUI_EVENT;
        event.GUIEvent.EventType = type;
        event.GUIEvent.Caller = caller;
        // Only some GUI events name a second element; none of those sent here do.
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
    // The window is built with the menu and has to stay out of sight until a lobby is entered.
    EXPECT_FALSE(lobby->isVisible());
    EXPECT_EQ(lobby->getRelativePosition(), recti(0, 0, kWidth, kHeight));
    EXPECT_STREQ(lobby->getText(), L"Game Lobby");
    // A = 480, B = 640, C = 360, P = 305.
    EXPECT_EQ(table->getRelativePosition(), recti(10, 30, 475, 355));
    // The left column ends at x = 475 and the right one starts at 485, which leaves ten pixels
    // between them. The log starts ten pixels below the table's lower edge at 355, and the input
    // line joins the log directly at 570.
    EXPECT_EQ(lobby->chatLog()->getRelativePosition(), recti(10, 365, 475, 570));
    EXPECT_EQ(lobby->chatInput()->getRelativePosition(), recti(10, 570, 475, 590));
    EXPECT_EQ(lobby->chatInput()->getMax(), 499u);
    EXPECT_EQ(byId(kLobbyStartButtonId)->getRelativePosition(), recti(485, 540, 790, 560));
    // Ready and Quit share the bottom row of the right column: 485 to 635 and 645 to 790, again
    // ten pixels apart.
    EXPECT_EQ(byId(kLobbyReadyButtonId)->getRelativePosition(), recti(485, 570, 635, 590));
    EXPECT_EQ(byId(kLobbyQuitButtonId)->getRelativePosition(), recti(645, 570, 790, 590));
    EXPECT_EQ(byId(kLobbySelectSongButtonId)->getRelativePosition(), recti(10, 110, 295, 130));
    EXPECT_EQ(lobby->modeBox()->getRelativePosition(), recti(55, 10, 295, 30));
    EXPECT_EQ(lobby->instrumentBox()->getRelativePosition(), recti(85, 75, 295, 95));

    ASSERT_EQ(table->getColumnCount(), 5);
    irr::u32 widths = 0;
    for (irr::u32 i = 0; i < kPlayerColumnCount; ++i) {
        const wchar_t* caption = kPlayerColumnCaptions[i];
        // The caption is wide and the attribute narrow, so it is converted character by character,
        // which is enough for plain ASCII captions.
        EXPECT_EQ(tableAttribute("Column" + std::to_string(i) + "name"),
                  std::string(caption, caption + std::wcslen(caption)));
        widths += table->getColumnWidth(i);
    }
    EXPECT_GE(table->getColumnWidth(kNameColumn), 150u) << "room for a 20-letter name";
    // The columns together must fit the table's 465 pixels.
    EXPECT_LE(widths, static_cast<irr::u32>(table->getRelativePosition().getWidth()));
    EXPECT_EQ(table->getRowCount(), 0);

    // Before the first show() the texts hold a dash, the choices are disabled and Start is closed,
    // so nothing can be picked without a lobby.
    EXPECT_STREQ(lobby->leaderNameText()->getText(), L"-");
    EXPECT_STREQ(lobby->songNameText()->getText(), L"-");
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"-");
    EXPECT_FALSE(lobby->modeBox()->isEnabled());
    EXPECT_EQ(lobby->modeBox()->getItemCount(), 2u);
    EXPECT_STREQ(lobby->modeBox()->getItem(1), L"Cooperative");
    EXPECT_FALSE(lobby->instrumentBox()->isEnabled());
    // The instrument box starts without items, as its list comes from the view. The two modes are
    // fixed and are there from the start.
    EXPECT_EQ(lobby->instrumentBox()->getItemCount(), 0u);
    EXPECT_FALSE(lobby->startButton()->isEnabled());
}

TEST_F(Lobby, RowsFollowTheViewInItsOrderAndALeaverDisappears)
{
    LobbyView view = threePlayers();
    lobby->show(view);
    // The ids are neither sorted nor read as signed: 7 stays before 3, and 4000000000 must not
    // come out negative.
    EXPECT_EQ(column(kIdColumn), (std::vector<std::wstring>{L"7", L"3", L"4000000000"}));
    EXPECT_EQ(column(kNameColumn), (std::vector<std::wstring>{L"Ann", L"Bob", L"Cid"}));
    // A yes is an X and a no is a dash. Each mark also has its own colour, which is checked
    // separately.
    EXPECT_EQ(column(kReadyColumn), (std::vector<std::wstring>{L"X", L"-", L"-"}));
    EXPECT_EQ(column(kFilecheckColumn), (std::vector<std::wstring>{L"X", L"X", L"-"}));
    EXPECT_EQ(cellColor(0, kReadyColumn), kMarkYesColor);
    EXPECT_EQ(cellColor(1, kReadyColumn), kMarkNoColor);
    EXPECT_EQ(cellColor(1, kFilecheckColumn), kMarkYesColor);
    EXPECT_EQ(cellColor(2, kFilecheckColumn), kMarkNoColor);

    // Takes out Bob, the middle row. Cid moves up to row 1 and must bring his own marks along;
    // stale cells of the old row 1 would show Bob's file check.
    view.rows.erase(view.rows.begin() + 1);
    lobby->show(view);
    EXPECT_EQ(column(kNameColumn), (std::vector<std::wstring>{L"Ann", L"Cid"}));
    EXPECT_EQ(column(kReadyColumn), (std::vector<std::wstring>{L"X", L"-"}));
    // A view without rows has to clear the table and not leave the last players standing.
    view.rows.clear();
    lobby->show(view);
    EXPECT_EQ(table->getRowCount(), 0);
}

TEST_F(Lobby, InstrumentCellsNameOnlyKnownInstruments)
{
    // Numbers outside 0 to 2 leave the cell blank. Both sides are tried: 3 is just past the last
    // instrument and -1 just before the first.
    const struct {
        std::int32_t instrument;
        const wchar_t* shown;
    } cases[] = {{0, L"Guitar"}, {1, L"Bass"}, {2, L"Drums"}, {3, L""}, {-1, L""}};
    for (const auto& c : cases) {
        LobbyView view = threePlayers();
        view.rows[1].instrument = c.instrument;
        lobby->show(view);
        EXPECT_EQ(cell(1, kInstrumentColumn), c.shown) << c.instrument;
    }
}

TEST_F(Lobby, ShowsTheModeTheLeaderAndWhetherStartIsOpen)
{
    LobbyView view = threePlayers();
    // The mode number is also the item's index in the box, so 1 selects the second item,
    // Cooperative.
    view.gameMode = 1;
    view.modeChoice = true;
    view.leaderName = L"Ann";
    view.startAllowed = true;
    lobby->show(view);
    EXPECT_EQ(lobby->modeBox()->getSelected(), 1);
    // Reads the mode back through the lobby, which is what code handling a mode change would ask
    // for.
    EXPECT_EQ(lobby->chosenMode(), 1);
    EXPECT_TRUE(lobby->modeBox()->isEnabled());
    EXPECT_STREQ(lobby->leaderNameText()->getText(), L"Ann");
    EXPECT_TRUE(lobby->startButton()->isEnabled());

    // The same window is shown again with everything turned back, since show() must also undo what
    // an earlier view enabled.
    view.gameMode = 0;
    view.modeChoice = false;
    view.startAllowed = false;
    lobby->show(view);
    EXPECT_EQ(lobby->modeBox()->getSelected(), 0);
    EXPECT_FALSE(lobby->modeBox()->isEnabled());
    EXPECT_FALSE(lobby->startButton()->isEnabled());
}

TEST_F(Lobby, TheInstrumentBoxListsTheOfferShowsTheInstrumentAndReadsThePick)
{
    // The chosen value is the instrument's number, not its place in the list. With only bass
    // offered, bass is item 0 but must still be read as 1. An empty offer selects nothing and
    // gives -1.
    const struct {
        const char* name;
        std::vector<std::int32_t> offered;
        std::int32_t shown;
        bool choice;
        std::vector<std::wstring> items;
        std::int32_t chosen;
    } cases[] = {
        {"guitar and bass, bass shown", {0, 1}, 1, true, {L"Guitar", L"Bass"}, 1},
        {"guitar only", {0}, 0, false, {L"Guitar"}, 0},
        {"bass only", {1}, 1, true, {L"Bass"}, 1},
        {"nothing offered", {}, -1, false, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyView view;
        // Only the fields set here differ from a default view; each case replaces the previous
        // list, so items must not pile up.
        view.instruments = c.offered;
        view.instrument = c.shown;
        view.instrumentChoice = c.choice;
        lobby->show(view);
        EXPECT_EQ(instrumentItems(), c.items);
        EXPECT_EQ(lobby->instrumentBox()->isEnabled(), c.choice);
        EXPECT_EQ(lobby->chosenInstrument(), c.chosen);
    }
    LobbyView both;
    both.instruments = {0, 1};
    both.instrument = 0;
    lobby->show(both);
    // The view said guitar, but the box now stands on bass. The lobby must read the box itself and
    // not repeat the last view.
    lobby->instrumentBox()->setSelected(1);
    EXPECT_EQ(lobby->chosenInstrument(), 1) << "the player's pick";
    // An index of -1 clears the selection, which the lobby reports as no instrument.
    lobby->instrumentBox()->setSelected(-1);
    EXPECT_EQ(lobby->chosenInstrument(), -1);
}

TEST_F(Lobby, ShowsTheLobbySongAndItsDifficulty)
{
    LobbyView view;
    // A default view has no song, so both texts must show the dash and not a difficulty that
    // belongs to nothing.
    lobby->show(view);
    EXPECT_STREQ(lobby->songNameText()->getText(), L"-") << "no song yet";
    EXPECT_STREQ(lobby->difficultyText()->getText(), L"-");
    // A difficulty above the last one is shown as the hardest: 7 reads "Hard" just as 3 does. This
    // differs from an unknown instrument, which is left blank.
    const struct {
        const wchar_t* song;
        std::int32_t difficulty;
        const wchar_t* difficultyShown;
    } cases[] = {{L"Night Drive", 3, L"Hard"}, {L"Dawn", 7, L"Hard"}, {L"Dawn", 0, L"Very Easy"}};
    for (const auto& c : cases) {
        view.songName = c.song;
        view.difficulty = c.difficulty;
        lobby->show(view);
        EXPECT_STREQ(lobby->songNameText()->getText(), c.song);
        EXPECT_STREQ(lobby->difficultyText()->getText(), c.difficultyShown);
    }
}

TEST_F(Lobby, ControlsPostTheirCommands)
{
    // Each control is paired with the event type it raises: a click for buttons, Enter for the
    // chat input and a changed selection for the boxes.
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
        // Emptied before each event, so the comparison proves that exactly one command arrived and
        // that it is the right one.
        sink->received.clear();
        EXPECT_TRUE(guiEvent(c.type, byId(c.id))) << c.id;
        EXPECT_EQ(sink->received, std::vector<MenuCommand>{c.command}) << c.id;
    }
    // Enter in the chat log is no chat command.
    sink->received.clear();
    // The log is an edit box too and raises the same event as the input, so the lobby must look at
    // which control it came from.
    EXPECT_FALSE(guiEvent(irr::gui::EGET_EDITBOX_ENTER, lobby->chatLog()));
    EXPECT_TRUE(sink->received.empty());
}

TEST_F(Lobby, QuitEmptiesTableLogAndInputBeforeLeaving)
{
    LobbyView view = threePlayers();
    view.songName = L"Night Drive";
    lobby->show(view);
    // The line is a wide format string with its arguments in a list; here it reads "Ann: see you".
    lobby->addChatLine(L"%ls: %ls", {L"Ann", L"see you"});
    lobby->chatInput()->setText(L"half typed");
    // Fills everything first, so that the empty table, log and input below are the work of this
    // click and not their starting state.
    EXPECT_TRUE(click(kLobbyQuitButtonId));
    EXPECT_EQ(sink->received, std::vector<MenuCommand>{MenuCommand::LeaveLobby});
    EXPECT_EQ(table->getRowCount(), 0);
    EXPECT_STREQ(lobby->chatLog()->getText(), L"");
    EXPECT_STREQ(lobby->chatInput()->getText(), L"");
    // The song text is left alone; the next call of show() replaces it.
    EXPECT_STREQ(lobby->songNameText()->getText(), L"Night Drive"); // kept between lobbies
}

TEST_F(Lobby, AClickOnTheWindowFocusesIt)
{
    irr::SEvent event;
    event.EventType = irr::EET_MOUSE_INPUT_EVENT;
    // The event's union is not initialised by its declaration, so the mouse part is zeroed before
    // the kind and the position are set.
    event.MouseInput = {};
    event.MouseInput.Event = irr::EMIE_LMOUSE_PRESSED_DOWN;
    event.MouseInput.X = 700;
    event.MouseInput.Y = 400;
    // The event goes directly to the lobby, so the position does not decide which element receives
    // it.
    EXPECT_TRUE(lobby->OnEvent(event));
    EXPECT_EQ(environment->getFocus(), lobby);
    event.MouseInput.Event = irr::EMIE_MOUSE_MOVED;
    EXPECT_FALSE(lobby->OnEvent(event)); // handed to the parent, which takes no mouse events
}

} // namespace
} // namespace fbz
