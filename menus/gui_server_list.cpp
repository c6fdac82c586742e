/*
 * Lays out the server list window and keeps its table, caption and Update button in step with a
 * retrieval of the list. showUpdating and showOutcome bracket a retrieval: the first empties the
 * table and locks Update, the second appends the rows found and unlocks it. The button clicks are
 * not acted on here; they travel up to the parent with their menu ids. A second click on a
 * selected row posts a command instead, and selectedAddress then reads the address back from the
 * table.
 */
#include "menus/gui_server_list.h"

#include "menus/menu_command.h"
#include "menus/menu_ids.h"
#include "persistence/code_page_text.h"

#include <string>
#include <vector>

namespace fbz
{
namespace
{

using irr::core::recti;
using irr::gui::EGUIA_LOWERRIGHT;
using irr::gui::EGUIA_UPPERLEFT;

constexpr irr::s32 kDialogId = 0;
// The size the child rectangles are worked out for; their alignments carry them along when the
// window is resized.
constexpr irr::s32 kBuiltWidth = 350;
constexpr irr::s32 kBuiltHeight = 250;

// The values index the table's columns, so they must keep the order of kColumnWidths and of the
// captions in the constructor.
enum Column : irr::u32 { kName = 0, kPlayers = 1, kVersion = 2, kAddress = 3 };
// Column widths in pixels at the window's size in the menu (400 wide): the name gets the
// room, the version fits "0.900000" and the address "255.255.255.255:65535".
constexpr irr::u32 kColumnWidths[] = {118, 52, 70, 134};

// Narrow text widened character by character, as the list's cells show it.
irr::core::stringw widened(const char* text)
{
    irr::core::stringw wide;
    // A null pointer gives an empty text. The step through unsigned char keeps bytes from 0x80 up
    // positive: 0xE9 becomes 0x00E9 even where char is signed.
    for (const char* at = text; at != nullptr && *at != 0; ++at)
        wide.append(static_cast<wchar_t>(static_cast<unsigned char>(*at)));
    return wide;
}

} // namespace

GUIServerList::GUIServerList(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
    : IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, kDialogId,
                  centredIn(parent, kBuiltWidth, kBuiltHeight))
{
    const irr::s32 w = kBuiltWidth;
    const irr::s32 h = kBuiltHeight;
    setText(L"Server List");
    table_ =
        environment->addTable(recti(10, 30, w - 10, h - 40), this, menu_id::kServerTable, false);
    // The arguments are left, right, top, bottom: the table grows with the window. At 400 wide it
    // spans 10 to 390, and the columns take 374 of those 380 pixels.
    table_->setAlignment(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    const wchar_t* const captions[] = {L"Name", L"Players", L"Version", L"Address"};
    for (irr::u32 column = 0; column < 4; ++column) {
        table_->addColumn(captions[column], static_cast<irr::s32>(column));
        table_->setColumnWidth(column, kColumnWidths[column]);
    }
    updateButton_ =
        environment->addButton(recti(10, h - 30, 85, h - 10), this, menu_id::kUpdate, L"Update");
    // Both vertical edges follow the bottom and both horizontal ones stay left, so the button
    // keeps its size.
    updateButton_->setAlignment(EGUIA_UPPERLEFT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT,
                                EGUIA_LOWERRIGHT);
    advancedButton_ = environment->addButton(recti(w - 90, h - 30, w - 10, h - 10), this,
                                             menu_id::kAdvanced, L"Advanced");
    advancedButton_->setAlignment(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT,
                                  EGUIA_LOWERRIGHT);
    setVisible(false);
}

GUIServerList::~GUIServerList() = default;

// Only a mouse event used by the drag stops here. Everything else, including the two GUI events
// handled below, still goes on to the parent.
bool GUIServerList::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_GUI_EVENT) {
        if (event.GUIEvent.EventType == irr::gui::EGET_ELEMENT_FOCUS_LOST)
            drag_.stop();
        else if (event.GUIEvent.EventType == irr::gui::EGET_TABLE_SELECTED_AGAIN &&
                 event.GUIEvent.Caller == table_)
            postMenuCommand(*this, MenuCommand::JoinListedServer);
    } else if (event.EventType == irr::EET_MOUSE_INPUT_EVENT) {
        if (drag_.handleMouse(*this, Environment, event.MouseInput))
            return true;
    }
    return Parent != nullptr && Parent->OnEvent(event);
}

void GUIServerList::draw()
{
    drawDialogFrame(*this, Environment);
}

void GUIServerList::addServerRow(const char* name, const char* players, const char* maxPlayers,
                                 const char* version, const char* address)
{
    // Inserting at the row count appends, so rows keep the order of the calls.
    const irr::u32 row = table_->addRow(static_cast<irr::u32>(table_->getRowCount()));
    table_->setCellText(row, kName, widened(name));
    // Players "3" of "16" show as "3/16".
    irr::core::stringw load = widened(players);
    load += L"/";
    load += widened(maxPlayers);
    table_->setCellText(row, kPlayers, load);
    table_->setCellText(row, kVersion, widened(version));
    table_->setCellText(row, kAddress, widened(address));
}

std::string GUIServerList::selectedAddress() const
{
    // The selection is negative when no row is selected.
    const irr::s32 row = table_->getSelected();
    if (row < 0 || row >= table_->getRowCount())
        return {};
    char address[kListAddressSize * 4] = {};
    toMultibyte(table_->getCellText(static_cast<irr::u32>(row), kAddress), address,
                sizeof(address));
    return address;
}

// Clearing the rows here is what keeps a repeated retrieval from listing servers twice, as
// showOutcome only appends.
void GUIServerList::showUpdating()
{
    updateButton_->setText(L"Updating...");
    updateButton_->setEnabled(false);
    table_->clearRows();
}

void GUIServerList::showOutcome(const ServerListOutcome& outcome)
{
    switch (outcome.kind) {
    case ServerListOutcome::Kind::Listed: {
        for (const ServerListEntry& entry : outcome.entries) {
            // Named strings keep the c_str() pointers valid during the call.
            const std::string players = std::to_string(entry.players);
            const std::string capacity = std::to_string(entry.maxPlayers);
            addServerRow(entry.name, players.c_str(), capacity.c_str(), entry.version,
                         entry.address);
        }
        const std::wstring caption = std::to_wstring(outcome.entries.size()) + L" servers found";
        setText(caption.c_str());
        break;
    }
    case ServerListOutcome::Kind::NoMarker:
        setText(L"Could not retrieve server list");
        break;
    case ServerListOutcome::Kind::NoConnection:
        setText(L"Cannot connect to masterserver");
        break;
    // The caption stays as it was.
    case ServerListOutcome::Kind::NothingToShow:
        break;
    }
    // Placed after the switch so that failed retrievals unlock the button too.
    updateButton_->setText(L"Update");
    updateButton_->setEnabled(true);
}

} // namespace fbz
