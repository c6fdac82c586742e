#include "menus/game_lobby.h"

#include "menus/lobby_layout.h"
#include "menus/menu_command.h"
#include "menus/readable_text.h"

#include <climits>
#include <cstdio>
#include <cwchar>
#include <string>

namespace fbz
{
namespace
{

using irr::core::recti;

constexpr irr::s32 kPanelTextInset = 10;
constexpr irr::u32 kChatInputLimit = 499;
// The chat log shows lines; one typed character at most keeps it from being an input.
constexpr irr::u32 kChatLogTypingLimit = 1;

constexpr irr::u32 kOpaque = 255;

const wchar_t* const kRefusedReady = L"Cannot go ready. The song selected by the lobby leader was "
                                     L"not found in your song database.";

// The letter of an illegal conversion in the code page, for the error line on standard output;
// '?' when the code page has no such character.
std::string narrowLetter(wchar_t letter)
{
    char bytes[MB_LEN_MAX];
    std::mbstate_t state = {};
    const std::size_t length = std::wcrtomb(bytes, letter, &state);
    return length == static_cast<std::size_t>(-1) ? std::string("?") : std::string(bytes, length);
}

std::wstring idText(std::uint32_t clientId)
{
    return std::to_wstring(clientId);
}

bool sameText(const wchar_t* a, const wchar_t* b)
{
    return a != nullptr && b != nullptr && std::wcscmp(a, b) == 0;
}

irr::gui::IGUIStaticText* addLabel(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                   const recti& rect, irr::gui::IGUIElement* parent)
{
    return environment->addStaticText(text, tallEnoughForFont(environment, rect), false, true,
                                      parent, -1, false);
}

// The light grey panels want dark text; the skin's text colour is meant for its dark windows.
irr::gui::IGUIStaticText* addPanelLabel(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                        const recti& rect, irr::gui::IGUIElement* panel)
{
    irr::gui::IGUIStaticText* label = addLabel(environment, text, rect, panel);
    label->setOverrideColor(environment->getSkin()->getColor(irr::gui::EGDC_3D_DARK_SHADOW));
    return label;
}

irr::gui::IGUIStaticText* addHeading(irr::gui::IGUIEnvironment* environment, const wchar_t* text,
                                     const recti& rect, irr::gui::IGUIElement* parent)
{
    irr::gui::IGUIStaticText* heading = addLabel(environment, text, rect, parent);
    heading->setTextAlignment(irr::gui::EGUIA_CENTER, irr::gui::EGUIA_UPPERLEFT);
    return heading;
}

irr::gui::IGUITab* addPanel(irr::gui::IGUIEnvironment* environment, const recti& rect,
                            irr::gui::IGUIElement* parent)
{
    irr::gui::IGUITab* panel = environment->addTab(rect, parent, -1);
    panel->setDrawBackground(true);
    panel->setBackgroundColor(kLobbyPanelColor);
    return panel;
}

} // namespace

GameLobby::GameLobby(irr::gui::IGUIEnvironment* environment, irr::gui::IGUIElement* parent)
    : irr::gui::IGUIElement(irr::gui::EGUIET_ELEMENT, environment, parent, 0,
                            parent != nullptr ? recti(irr::core::position2di(0, 0),
                                                      parent->getRelativePosition().getSize())
                                              : recti(0, 0, 0, 0))
{
    setText(L"Game Lobby");
    const LobbyLayout at = lobbyLayout(RelativeRect.getWidth(), RelativeRect.getHeight());

    playersTable_ = environment->addTable(at.playersTable, this, -1, false);
    // Rows keep the order the players joined in: a click on a caption sorts nothing.
    for (std::size_t column = 0; column < kPlayerColumnCount; ++column) {
        playersTable_->addColumn(kPlayerColumnCaptions[column]);
        playersTable_->setColumnOrdering(static_cast<irr::u32>(column), irr::gui::EGCO_NONE);
    }
    sizePlayerColumns();

    chatLog_ = environment->addEditBox(L"", at.chatLog, true, this, -1);
    chatLog_->setMultiLine(true);
    chatLog_->setTextAlignment(irr::gui::EGUIA_UPPERLEFT, irr::gui::EGUIA_LOWERRIGHT);
    chatLog_->setWordWrap(true);
    chatLog_->setAutoScroll(true);
    chatLog_->setMax(kChatLogTypingLimit);

    chatInput_ = environment->addEditBox(L"", at.chatInput, true, this, kLobbyChatInputId);
    chatInput_->setMax(kChatInputLimit);

    addHeading(environment, L"GAME", at.gameHeading, this);
    irr::gui::IGUITab* gamePanel = addPanel(environment, at.gamePanel, this);
    const irr::s32 p = at.panelWidth;
    addPanelLabel(environment, L"Mode: ", recti(10, 15, p - kPanelTextInset, 30), gamePanel);
    modeBox_ = environment->addComboBox(recti(55, 10, p - kPanelTextInset, 30), gamePanel,
                                        kLobbyModeBoxId);
    for (const wchar_t* mode : kGameModeNames)
        modeBox_->addItem(mode);
    modeBox_->setEnabled(false);
    addPanelLabel(environment, L"Lobby Leader: ", recti(10, 40, p - kPanelTextInset, 50),
                  gamePanel);
    leaderName_ = addPanelLabel(environment, L"-", recti(105, 40, 1024, 52), gamePanel);

    addHeading(environment, L"SONG", at.songHeading, this);
    irr::gui::IGUITab* songPanel = addPanel(environment, at.songPanel, this);
    const irr::s32 w = at.width;
    addPanelLabel(environment, L"Song: ", recti(10, 10, w - kPanelTextInset, 25), songPanel);
    songName_ = addPanelLabel(environment, L"-", recti(85, 10, p - kPanelTextInset, 35), songPanel);
    addPanelLabel(environment, L"Difficulty: ", recti(10, 45, w - kPanelTextInset, 70), songPanel);
    difficultyText_ =
        addPanelLabel(environment, L"-", recti(85, 45, p - kPanelTextInset, 70), songPanel);
    addPanelLabel(environment, L"Instrument: ", recti(10, 80, w - kPanelTextInset, 95), songPanel);
    instrumentBox_ = environment->addComboBox(recti(85, 75, p - kPanelTextInset, 95), songPanel,
                                              kLobbyInstrumentBoxId);
    instrumentBox_->setEnabled(false);
    selectSongButton_ = environment->addButton(recti(10, 110, p - kPanelTextInset, 130), songPanel,
                                               kLobbySelectSongButtonId, L"Select Song");

    startButton_ = environment->addButton(at.startButton, this, kLobbyStartButtonId, L"Start");
    startButton_->setEnabled(false);
    readyButton_ = environment->addButton(at.readyButton, this, kLobbyReadyButtonId, L"Ready");
    quitButton_ = environment->addButton(at.quitButton, this, kLobbyQuitButtonId, L"Quit");
    setVisible(false);
}

GameLobby::~GameLobby() = default;

// The captions' own widths leave names and instruments cut off; the columns share the table's
// width instead, each at least as wide as its caption needs.
void GameLobby::sizePlayerColumns()
{
    const irr::s32 tableWidth = playersTable_->getRelativePosition().getWidth();
    for (std::size_t column = 0; column < kPlayerColumnCount; ++column) {
        const irr::u32 shared =
            static_cast<irr::u32>(tableWidth * kPlayerColumnShare[column] / kPlayerColumnShareSum);
        if (shared > playersTable_->getColumnWidth(static_cast<irr::u32>(column)))
            playersTable_->setColumnWidth(static_cast<irr::u32>(column), shared);
    }
}

bool GameLobby::OnEvent(const irr::SEvent& event)
{
    if (event.EventType == irr::EET_MOUSE_INPUT_EVENT &&
        event.MouseInput.Event == irr::EMIE_LMOUSE_PRESSED_DOWN) {
        Environment->setFocus(this);
        return true;
    }
    if (event.EventType == irr::EET_GUI_EVENT && event.GUIEvent.Caller != nullptr &&
        handleGuiEvent(event.GUIEvent.EventType, event.GUIEvent.Caller->getID()))
        return true;
    return Parent != nullptr && Parent->OnEvent(event);
}

bool GameLobby::handleGuiEvent(irr::gui::EGUI_EVENT_TYPE type, irr::s32 callerId)
{
    switch (type) {
    case irr::gui::EGET_BUTTON_CLICKED:
        switch (callerId) {
        case kLobbyQuitButtonId:
            empty();
            postMenuCommand(*this, MenuCommand::LeaveLobby);
            return true;
        case kLobbyReadyButtonId:
            postMenuCommand(*this, MenuCommand::ToggleReady);
            return true;
        case kLobbySelectSongButtonId:
            postMenuCommand(*this, MenuCommand::ShowSongChooser);
            return true;
        case kLobbyStartButtonId:
            postMenuCommand(*this, MenuCommand::StartMatch);
            return true;
        default:
            return false;
        }
    case irr::gui::EGET_EDITBOX_ENTER:
        if (callerId != kLobbyChatInputId)
            return false;
        postMenuCommand(*this, MenuCommand::SendChat);
        return true;
    case irr::gui::EGET_COMBO_BOX_CHANGED:
        if (callerId == kLobbyInstrumentBoxId) {
            postMenuCommand(*this, MenuCommand::InstrumentChanged);
            return true;
        }
        if (callerId == kLobbyModeBoxId) {
            postMenuCommand(*this, MenuCommand::ModeChanged);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// The lobby covers the whole screen: under its window (whose skin colours may be translucent)
// lies an opaque ground, so the menu's buttons behind it do not show through.
void GameLobby::draw()
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    if (isVisible() && skin != nullptr) {
        irr::video::SColor ground = skin->getColor(irr::gui::EGDC_3D_DARK_SHADOW);
        ground.setAlpha(kOpaque);
        Environment->getVideoDriver()->draw2DRectangle(ground, AbsoluteRect, &AbsoluteClippingRect);
    }
    drawDialogFrame(*this, Environment);
}

irr::s32 GameLobby::findRow(std::uint32_t clientId) const
{
    const std::wstring id = idText(clientId);
    for (irr::s32 row = 0; row < playersTable_->getRowCount(); ++row) {
        if (sameText(playersTable_->getCellText(static_cast<irr::u32>(row), kIdColumn), id.c_str()))
            return row;
    }
    return -1;
}

void GameLobby::setMark(irr::u32 row, irr::u32 column, bool yes)
{
    playersTable_->setCellText(row, column, yes ? L"X" : L"-", yes ? kMarkYesColor : kMarkNoColor);
}

void GameLobby::addPlayerRow(std::uint32_t clientId, const wchar_t* name)
{
    const irr::u32 row = playersTable_->addRow(static_cast<irr::u32>(playersTable_->getRowCount()));
    playersTable_->setCellText(row, kIdColumn, idText(clientId).c_str());
    playersTable_->setCellText(row, kNameColumn, name != nullptr ? name : L"");
}

void GameLobby::removePlayerRow(std::uint32_t clientId)
{
    const irr::s32 row = findRow(clientId);
    if (row >= 0)
        playersTable_->removeRow(static_cast<irr::u32>(row));
}

void GameLobby::setPlayerInstrument(std::uint32_t clientId, std::int32_t instrument)
{
    const irr::s32 row = findRow(clientId);
    if (row >= 0 && instrument >= 0 && instrument < kNamedInstrumentCount)
        playersTable_->setCellText(static_cast<irr::u32>(row), kInstrumentColumn,
                                   kInstrumentNames[instrument]);
}

void GameLobby::setAllInstruments(std::int32_t instrument)
{
    if (instrument < 0 || instrument >= kNamedInstrumentCount)
        return;
    for (irr::s32 row = 0; row < playersTable_->getRowCount(); ++row)
        playersTable_->setCellText(static_cast<irr::u32>(row), kInstrumentColumn,
                                   kInstrumentNames[instrument]);
}

bool GameLobby::setPlayerReady(std::uint32_t clientId, bool ready)
{
    const irr::s32 found = findRow(clientId);
    if (found < 0)
        return false;
    const irr::u32 row = static_cast<irr::u32>(found);
    if (ready) {
        if (!sameText(playersTable_->getCellText(row, kFilecheckColumn), L"X")) {
            addChatLine(kRefusedReady);
            return false;
        }
        setMark(row, kReadyColumn, true);
        return true;
    }
    setMark(row, kReadyColumn, false);
    startButton_->setEnabled(false);
    return true;
}

void GameLobby::setFilecheck(std::uint32_t clientId, bool hasSong)
{
    const irr::s32 row = findRow(clientId);
    if (row >= 0)
        setMark(static_cast<irr::u32>(row), kFilecheckColumn, hasSong);
}

void GameLobby::clearReadyMarks()
{
    const irr::s32 rows = playersTable_->getRowCount();
    for (irr::s32 row = 0; row < rows; ++row)
        setMark(static_cast<irr::u32>(row), kReadyColumn, false);
    startButton_->setEnabled(rows == 0 && localIsLeader);
}

bool GameLobby::allReady() const
{
    for (irr::s32 row = 0; row < playersTable_->getRowCount(); ++row) {
        if (!sameText(playersTable_->getCellText(static_cast<irr::u32>(row), kReadyColumn), L"X"))
            return false;
    }
    return true;
}

bool GameLobby::hasDuplicateInstruments() const
{
    const irr::s32 rows = playersTable_->getRowCount();
    for (irr::s32 a = 0; a < rows; ++a) {
        const wchar_t* instrument =
            playersTable_->getCellText(static_cast<irr::u32>(a), kInstrumentColumn);
        for (irr::s32 b = a + 1; b < rows; ++b) {
            if (sameText(instrument,
                         playersTable_->getCellText(static_cast<irr::u32>(b), kInstrumentColumn)))
                return true;
        }
    }
    return false;
}

std::int32_t GameLobby::selectedInstrument() const
{
    const irr::s32 selected = instrumentBox_->getSelected();
    if (selected < 0)
        return kNoInstrument;
    const wchar_t* text = instrumentBox_->getItem(static_cast<irr::u32>(selected));
    if (sameText(text, kInstrumentNames[kGuitar]))
        return kGuitar;
    if (sameText(text, kInstrumentNames[kBass]))
        return kBass;
    return kNoInstrument;
}

void GameLobby::empty()
{
    playersTable_->clearRows();
    chatLog_->setText(L"");
    chatInput_->setText(L"");
}

void GameLobby::showInstrument(std::int32_t instrument)
{
    if (instrument < 0 || instrument >= kNamedInstrumentCount)
        return;
    for (irr::u32 item = 0; item < instrumentBox_->getItemCount(); ++item) {
        if (sameText(instrumentBox_->getItem(item), kInstrumentNames[instrument]))
            instrumentBox_->setSelected(static_cast<irr::s32>(item));
    }
}

void GameLobby::setSongInstruments(std::int32_t difficulty,
                                   const bool (&available)[kInstrumentCount][kDifficultyCount])
{
    instrumentBox_->clear();
    const bool valid = difficulty >= 0 && difficulty < kDifficultyCount;
    const bool guitar = valid && available[kGuitar][difficulty];
    const bool bass = valid && available[kBass][difficulty];
    if (guitar)
        instrumentBox_->addItem(kInstrumentNames[kGuitar]);
    if (bass)
        instrumentBox_->addItem(kInstrumentNames[kBass]);
    if (instrumentBox_->getItemCount() > 0) {
        const wchar_t* first = instrumentBox_->getItem(0);
        for (irr::s32 row = 0; row < playersTable_->getRowCount(); ++row)
            playersTable_->setCellText(static_cast<irr::u32>(row), kInstrumentColumn, first);
    }
    instrumentBox_->setEnabled(localIsLeader ||
                               (guitar && bass && modeBox_->getSelected() == kCooperative));
}

void GameLobby::showLobbySong(const wchar_t* songName, std::int32_t difficulty)
{
    irr::gui::IGUISkin* skin = Environment->getSkin();
    const std::wstring shown = drawableText(skin != nullptr ? skin->getFont() : nullptr,
                                            songName != nullptr ? songName : L"");
    songName_->setText(shown.c_str());
    if (difficulty >= 0 && difficulty < kDifficultyCount)
        difficultyText_->setText(kDifficultyNames[difficulty]);
}

void GameLobby::addChatLine(const wchar_t* format, std::initializer_list<ChatArg> args)
{
    std::wstring line;
    wchar_t illegal = 0;
    if (!formatChatLine(format, args, line, illegal)) {
        std::printf("ERROR: illegal character in add_text: %%%s\n", narrowLetter(illegal).c_str());
        return;
    }
    const wchar_t* old = chatLog_->getText();
    std::wstring text = old != nullptr ? old : L"";
    text += L'\n';
    text += line;
    chatLog_->setText(text.c_str());
}

} // namespace fbz
